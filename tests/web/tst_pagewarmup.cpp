// Once a page has loaded, the browser engine makes a page ahead for the next page window, its
// renderer already running; the next window takes it and shows its own page, as any other.
#include "platform/BrowserControl.h"
#include "support/PageSite.h"
#include "web/PageWindow.h"

#include <QSignalSpy>
#include <QUrl>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The view's page (a QWebEnginePage, reached as the QObject it is).
QObject *pageOf(PageWindow *w)
{
    for (QObject *child : w->browser()->widget()->children()) {
        if (child->inherits("QWebEnginePage")) return child;
    }
    return nullptr;
}

} // namespace

class TestPageWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void theNextPageWindowTakesAPageMadeAhead()
    {
        PageSite s;
        s.t.writeSettings("127.0.0.1|http://media.example|127.0.0.1:6818|user7|||127.0.0.1\r\n");
        s.server.setPage(u"/iis2023.asp"_s, "<html><body><p>status</p></body></html>");

        // Nothing is made ahead before a page has been shown.
        auto *first = qobject_cast<PageWindow *>(s.t.ctx->windows.show(WindowName::MusicUpload));
        QVERIFY(first && first->browser());
        QVERIFY(!browserPageMadeAhead());
        QSignalSpy firstLoaded(first->browser()->widget(), SIGNAL(loadFinished(bool)));
        QVERIFY(firstLoaded.wait(30000));
        QVERIFY(firstLoaded.first().first().toBool());

        // Then, with the client idle, a page is made for the next window.
        QTRY_VERIFY_WITH_TIMEOUT(browserPageMadeAhead(), 30000);
        first->close();
        QTRY_VERIFY(!s.t.ctx->windows.find(WindowName::MusicUpload));
        QVERIFY(browserPageMadeAhead());

        // The next window takes it: its renderer runs before the window's own page has loaded.
        auto *second = qobject_cast<PageWindow *>(s.t.ctx->windows.show(WindowName::StatusPage));
        QVERIFY(second && second->browser());
        QVERIFY(!browserPageMadeAhead());
        QObject *page = pageOf(second);
        QVERIFY(page);
        QVERIFY(page->property("renderProcessPid").toLongLong() > 0);
        // Until its page commits, the address asked for stands in, not the blank page.
        QVERIFY2(second->browser()->url().endsWith(u"/iis2023.asp"_s),
                 qPrintable(second->browser()->url()));

        // Its own page loads and is shown.
        QSignalSpy secondLoaded(second->browser()->widget(), SIGNAL(loadFinished(bool)));
        QVERIFY(s.waitForRequest(u"/iis2023.asp"_s));
        QVERIFY(secondLoaded.wait(30000));
        QVERIFY(secondLoaded.last().first().toBool());
        QCOMPARE(QUrl(second->browser()->url()).path(), u"/iis2023.asp"_s);
        QCOMPARE(page->property("url").toUrl().path(), u"/iis2023.asp"_s);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }
};

SITE_BROWSER_TEST_MAIN(TestPageWarmUp)
#include "tst_pagewarmup.moc"
