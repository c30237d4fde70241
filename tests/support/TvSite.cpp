/*
 * Runs a TV player window over a catalogue and a loopback media server, so that a test can add
 * rows, click buttons and read the grid back. The server's address goes into the settings row
 * before the catalogue opens. Rows are added first, then open() builds the window and waits for
 * its list.
 */
#include "support/TvSite.h"

#include "players/DataControl.h"
#include "support/Lists.h"

#include <QSqlRecord>

namespace site::test {

TvSite::TvSite()
{
    setTvServer(server.base());
    t.openCatalogue();
}

TvSite::~TvSite()
{
    delete window;
}

void TvSite::setTvServer(const QString &address)
{
    tvServer = address;
    catalogue.setTvIp(address.startsWith(QLatin1String("http://")) ? address.mid(7) : address);
}

int TvSite::row(const QString &title, const QString &pic, const QString &time, const QVariant &size,
                int classId, const QString &server)
{
    return catalogue.addArticle(title, pic, server.isEmpty() ? tvServer : server, time, size,
                                classId);
}

// Dates run backwards so that row 0 is the newest: 2026-01-09, then 2026-01-08. The ninth row gets
// 2026-01-01, so count must not exceed 9.
void TvSite::rows(int count)
{
    for (int i = 0; i < count; ++i)
        row(QStringLiteral("第%1").arg(i), QStringLiteral("%1.mp4").arg(i),
            QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i));
}

QString TvSite::address(const QString &pic) const
{
    return tvServer + QStringLiteral("/tv_iis_tessavane_com/") + pic;
}

TvPlayerWindow *TvSite::open(bool scriptedPlayer,
                             const std::function<void(TvPlayerWindow &)> &prepare)
{
    delete window;
    player = nullptr;
    std::unique_ptr<MediaPlayer> p;
    if (scriptedPlayer) {
        auto scripted = std::make_unique<ScriptedPlayer>();
        // Taken before the move below, which hands the player to the window.
        player = scripted.get();
        p = std::move(scripted);
    }
    window = new TvPlayerWindow(*t.ctx, std::move(p));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Runs before load(), so what the test sets here is in place when loading starts.
    if (prepare) prepare(*window);
    window->load();
    window->show();
    // Load goes on when its list is in.
    if (!waitForLists(window.data())) qWarning("the TV player's Load did not end");
    return window;
}

void TvSite::clickList(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    if (!waitForLists(window.data())) qWarning("the list did not arrive");
}

QStringList TvSite::gridTitles() const
{
    QStringList titles;
    ListModel *m = window->dataControl().model();
    const int column = m->record().indexOf(QStringLiteral("title"));
    for (int r = 0; r < m->rowCount(); ++r)
        titles << m->index(r, column).data().toString();
    return titles;
}

QString TvSite::currentTitle() const
{
    return window->dataControl().field(QStringLiteral("title")).toString();
}

} // namespace site::test
