/*
 * Joins a catalogue, a page server and an application context so that page windows load from
 * loopback. The constructor writes the server's address into the catalogue rows and then into the
 * context's state. The free functions help with the browser view: finding its input widget,
 * clicking until the page reacts, and finding the loaded engine library.
 */
#include "support/PageSite.h"

#include "app/Windows.h"
#include "catalogue/ConnectionString.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QUrl>

namespace site::test {

PageSite::PageSite()
{
    cat.exec(QStringLiteral("insert into Performance (title, ptype) values (?, 'tvip')"),
             {server.host()});
    cat.setClassLink(1380, server.base());
    registerWindows(*t.ctx);
    t.ctx->catalogue.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
                          t.ctx->backend());
    AppState &s = t.ctx->state;
    s.serverAddress = QStringLiteral("127.0.0.1");
    s.siteHost = server.host();
    s.mediaBaseUrl = server.base();
    s.homeUserId = QStringLiteral("user7");
}

QStringList PageSite::requests() const
{
    QStringList decoded;
    for (const QString &r : server.requests)
        decoded << QUrl::fromPercentEncoding(r.toUtf8());
    return decoded;
}

bool PageSite::waitForRequest(const QString &target, int timeoutMs)
{
    return QTest::qWaitFor([&] { return requests().contains(target); }, timeoutMs);
}

QWidget *pageInput(QWidget *view)
{
    return view->focusProxy() ? view->focusProxy() : view;
}

bool clickUntil(QWidget *view, const QPoint &pos, const std::function<bool()> &seen, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Clicks at least once, then again after each 500 ms in which seen() stayed false.
    do {
        QTest::mouseClick(pageInput(view), Qt::LeftButton, {}, pos);
        if (QTest::qWaitFor(seen, 500)) return true;
    } while (!deadline.hasExpired());
    return false;
}

QString mappedWebEngine()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // A line of the map ends with the file's path, so the text from its first slash is the
        // path.
        if (line.contains("libQt6WebEngine")) return QString::fromUtf8(line.mid(line.indexOf('/')));
    }
    return {};
}

} // namespace site::test
