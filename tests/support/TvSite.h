#pragma once

#include "players/TvPlayerWindow.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace site::test {

// The TV player over a catalogue of its own. The TV server is a loopback server of the site's
// own (at a port it chose) unless the test names another: the settings row names it, and so do
// the rows the test adds unless they name a server of their own.
struct TvSite
{
    TvSite();
    ~TvSite();

    // Another TV server for the settings row and the rows added after.
    void setTvServer(const QString &address);
    // A row; the newest comes first in the window's list.
    int row(const QString &title, const QString &pic, const QString &time,
            const QVariant &size = QStringLiteral("10MB"), int classId = 0,
            const QString &server = {});
    // Rows "第0", "第1", ... over "0.mp4", "1.mp4", ..., the first the newest.
    void rows(int count);
    // Where a file of the TV server plays from.
    QString address(const QString &pic) const;

    // Builds the window (deleted on close) on a scripted player or the real one, lets the test
    // prepare it, then Load and show.
    TvPlayerWindow *open(bool scriptedPlayer = true,
                         const std::function<void(TvPlayerWindow &)> &prepare = {});

    template <typename T> T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QString caption(const QString &name) const { return child<QPushButton>(name)->text(); }
    // Clicks a button of the window and waits for the list it shows (if any) to arrive.
    void clickList(QAbstractButton *button);
    void clickList(const QString &name) { clickList(child<QPushButton>(name)); }
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    // The upload-time line, where a dead entry says why.
    QString detail() const { return label(QStringLiteral("Label2")); }
    QStringList gridTitles() const;
    QString currentTitle() const;

    MediaServer server;
    CatalogueFixture catalogue;
    TestContext t{catalogue.folder()};
    QString tvServer; // "http://127.0.0.1:PORT" unless set
    ScriptedPlayer *player = nullptr;
    QPointer<TvPlayerWindow> window;
};

} // namespace site::test
