#pragma once

#include "support/Fixtures.h"
#include "support/Lists.h"
#include "support/MediaServer.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace site {
class PlayerWindow;
}

namespace site::test {

// The server-data database (127.0.0.1/kqserver_data) and a context that reaches it, as the
// server-data and video windows read it: the favourites switch off, the type filter "m4v|flv",
// and a media base that is a loopback server of the site's own (at a port it chose).
struct ServerDataSite
{
    ServerDataSite();

    // The media base, with a path after it.
    QString media(const QString &path = {}) const { return server.base() + path; }

    void music(const QString &name, const QString &url, const QVariant &user, bool favourite,
               const QString &when);
    // A video row; its id.
    int video(const QString &pname, const QString &idKey, const QString &when,
              const QVariant &pidKey = {}, bool favourite = false, bool pinned = false,
              int pid = 0);
    // Categories "cat0".. under a featured parent.
    void categories(ClassRow parent, int count);
    // An open directory; its id.
    int directory(const QString &title);

    // The shared catalogue beside the server data under the same folder, its TV server the
    // site's own, filled by the test, and opened as start-up opens it.
    void openCatalogueBeside(const std::function<void(CatalogueFixture &)> &fill = {});

    // The window on a scripted player, loaded (its list in) and shown; the site keeps it.
    template <typename W, typename... Kind>
    std::pair<W *, ScriptedPlayer *> open(const Kind &...kind)
    {
        auto p = std::make_unique<ScriptedPlayer>();
        ScriptedPlayer *player = p.get();
        auto *w = new W(*t.ctx, kind..., std::move(p));
        owned.reset(w);
        w->load();
        w->show();
        // Load goes on when its list is in.
        if (!waitForLists(w)) qWarning("Load did not end");
        return {w, player};
    }

    MediaServer server;
    CatalogueFixture db{QStringLiteral("127.0.0.1"), QStringLiteral("kqserver_data")};
    TestContext t{db.folder()};
    QString videoTag;
    QString avTag;
    std::unique_ptr<QWidget> owned;
};

// The values of a column of a player window's list, in list order.
QStringList columnOf(PlayerWindow *w, const char *name);

} // namespace site::test
