// The Windows browser module: the system's WebBrowser control behind the browser-control
// interface, on pages served on loopback.
#include "platform/BrowserControl.h"
#include "support/Capabilities.h"
#include "support/PageSite.h"

#include <QPointer>
#include <QWidget>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

// Drives the control from outside through createBrowserControl and the interface it returns, and
// checks the results against what a local PageServer was asked for. Each test builds its own
// window and control, so the slots share no members, but the first one needs a process in which
// the browser module is not yet loaded. Loading is asynchronous, so requests and page events are
// polled for up to 20 seconds while the event loop runs. The two tests that depend on page script
// are skipped when there is no page engine.
class TestWebBrowser : public QObject
{
    Q_OBJECT
private slots:
    // The control exists and holds what it is told: silent is the control's own flag.
    void controlIsCreated()
    {
        // Keep this slot first: Qt Test runs slots in declaration order, and the later ones create
        // controls, which loads the module.
        QVERIFY(!browserModuleLoaded());
        QWidget window;
        window.resize(640, 480);
        std::unique_ptr<BrowserControl> browser = createBrowserControl(&window);
        QVERIFY(browserModuleLoaded());
        QVERIFY(browser->widget());
        QCOMPARE(browser->widget()->parentWidget(), &window);
        QCOMPARE(browser->widget()->objectName(), u"WebBrowser1"_s);
        QVERIFY(!browser->isSilent());
        browser->setSilent(true);
        QVERIFY(browser->isSilent());
        browser->setSilent(false);
        QVERIFY(!browser->isSilent());
        browser->setPlace(QRect(0, 20, 300, 200));
        QCOMPARE(browser->place(), QRect(0, 20, 300, 200));
    }

    // An address without a scheme goes out as http; the server sees the request.
    void navigationReachesTheServer()
    {
        PageServer server;
        QWidget window;
        window.resize(640, 480);
        auto browser = createBrowserControl(&window);
        window.show();
        const QString address = server.host() + u"/first.html?id=7"_s;
        browser->navigate(address);
        // No events have been processed since navigate, so url() must give the completed address
        // at once, not only after the page has loaded.
        QCOMPARE(browser->url(), u"http://"_s + address);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/first.html?id=7"_s), 20000);
        QCOMPARE(browser->url(), u"http://"_s + address);
    }

    // A page's new window goes to the handler; processed, it loads nowhere.
    void processedNewWindowGoesToTheHandler()
    {
        SITE_SKIP_UNLESS(whyNoPageEngine());
        PageServer server;
        // The script asks for the window first and sends /after-open second, so that request marks
        // the point where window.open is already over.
        server.setPage(u"/opener.html"_s,
                       "<html><body><script>window.open('/asked.html');"
                       "var r = new XMLHttpRequest(); r.open('GET', '/after-open'); r.send();"
                       "</script></body></html>");
        QWidget window;
        auto browser = createBrowserControl(&window);
        QStringList asked;
        browser->setNewWindowHandler([&asked](NewWindowRequest &request) {
            asked << request.url;
            request.processed = true;
        });
        window.show();
        browser->navigate(server.base() + u"/opener.html"_s);
        // Comparing the whole list also proves the handler ran once, and that the page's relative
        // /asked.html arrived as an absolute address.
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{server.base() + u"/asked.html"_s}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/after-open"_s), 20000);
        // Means something only after /after-open has arrived; checked earlier, it could pass just
        // because nothing had loaded yet.
        QVERIFY2(!server.requests.contains(u"/asked.html"_s),
                 qPrintable(server.requests.join(u", "_s)));
        QVERIFY(browser->url().endsWith(u"/opener.html"_s));
    }

    // Unprocessed, the new window's page loads in the control's own view; no window opens.
    void unprocessedNewWindowStaysInTheView()
    {
        SITE_SKIP_UNLESS(whyNoPageEngine());
        PageServer server;
        server.setPage(u"/opener.html"_s,
                       "<html><body><a id=\"l\" href=\"/linked.html\" target=\"_blank\">x</a>"
                       "<script>document.getElementById('l').click();</script></body></html>");
        QWidget window;
        auto browser = createBrowserControl(&window);
        int asked = 0;
        // Counts the request but leaves processed alone, which hands the load back to the control.
        browser->setNewWindowHandler([&asked](NewWindowRequest &) { ++asked; });
        window.show();
        // Counted after show() and before navigating, so a widget window added by the request
        // would change the number.
        const int topLevels = QApplication::topLevelWidgets().size();
        browser->navigate(server.base() + u"/opener.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/linked.html"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(browser->url().endsWith(u"/linked.html"_s), 20000);
        QCOMPARE(asked, 1);
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    }

    // The window may take the view with it before the control goes.
    void viewMayGoFirst()
    {
        PageServer server;
        auto *window = new QWidget;
        auto browser = createBrowserControl(window);
        window->show();
        browser->navigate(server.base() + u"/gone.html"_s);
        // The view is a child of the window, so deleting the window destroys it and QPointer turns
        // null.
        QPointer<QWidget> view = browser->widget();
        delete window;
        QVERIFY(!view);
        QVERIFY(!browser->widget());
        QCOMPARE(browser->url(), server.base() + u"/gone.html"_s);
        // With the view gone these calls must still be harmless, and reset() must not delete the
        // view a second time.
        browser->setSilent(true);
        browser->setPlace(QRect(0, 0, 10, 10));
        browser.reset();
    }
};

SITE_BROWSER_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
