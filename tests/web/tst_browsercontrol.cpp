// The browser-control contract, run against the module this system loads: Qt WebEngine on
// Linux, the system's WebBrowser control on Windows. Only the interface is used, on pages served
// on loopback.
#include "platform/BrowserControl.h"
#include "support/PageSite.h"

#include <QPointer>
#include <QWidget>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers a page's boxes from a list and remembers what was asked.
struct BoxAnswers
{
    QList<ScriptBox> asked;
    QList<ScriptBoxAnswer> answers; // in turn; past the end the last one again
    ScriptBoxHandler handler()
    {
        return [this](const ScriptBox &box) {
            asked << box;
            if (answers.isEmpty()) return ScriptBoxAnswer{};
            return answers.at(qMin(asked.size(), int(answers.size())) - 1);
        };
    }
};

// The page's report of what its boxes gave, sent as a request.
const char *const kReport = "function report(what) { var r = new XMLHttpRequest(); "
                            "r.open('GET', '/report?' + what); r.send(); }";

QByteArray page(const QByteArray &script)
{
    return "<html><body><script>" + QByteArray(kReport) + script + "</script></body></html>";
}

} // namespace

Q_DECLARE_METATYPE(QList<site::ScriptBoxAnswer>)

class TestBrowserControl : public QObject
{
    Q_OBJECT
private slots:
    // The control exists and holds what it is told: silent is the control's own flag.
    void controlIsCreated()
    {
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
        QCOMPARE(browser->url(), u"http://"_s + address);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/first.html?id=7"_s), 20000);
        QCOMPARE(browser->url(), u"http://"_s + address);
    }

    // A page's new window goes to the handler; processed, it loads nowhere.
    void processedNewWindowGoesToTheHandler()
    {
        PageServer server;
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
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{server.base() + u"/asked.html"_s}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/after-open"_s), 20000);
        QVERIFY2(!server.requests.contains(u"/asked.html"_s),
                 qPrintable(server.requests.join(u", "_s)));
        QVERIFY(browser->url().endsWith(u"/opener.html"_s));
    }

    // Unprocessed, the new window's page loads in the control's own view; no window opens.
    void unprocessedNewWindowStaysInTheView()
    {
        PageServer server;
        server.setPage(u"/opener.html"_s,
                       "<html><body><a id=\"l\" href=\"/linked.html\" target=\"_blank\">x</a>"
                       "<script>document.getElementById('l').click();</script></body></html>");
        QWidget window;
        auto browser = createBrowserControl(&window);
        int asked = 0;
        browser->setNewWindowHandler([&asked](NewWindowRequest &) { ++asked; });
        window.show();
        const int topLevels = QApplication::topLevelWidgets().size();
        browser->navigate(server.base() + u"/opener.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/linked.html"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(browser->url().endsWith(u"/linked.html"_s), 20000);
        QCOMPARE(asked, 1);
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    }

    // What the user answers reaches the page; without a handler or while silent nothing is
    // shown and confirms and prompts answer Cancel.
    void boxAnswersReachThePage_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QList<ScriptBoxAnswer>>("answers");
        QTest::addColumn<bool>("handled"); // a handler is set
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("boxes"); // shown to the user
        QTest::addColumn<QString>("report");
        const QByteArray tenConfirms = "var ok = 0; for (var i = 0; i < 10; ++i) { if "
                                       "(confirm('删除第 ' + i + ' 行？')) ++ok; }"
                                       "report('confirmed=' + ok);";
        const QByteArray prompt = "var v = prompt('名称', '默认'); report('value=' + v);";
        const ScriptBoxAnswer ok{true, {}, false};
        const ScriptBoxAnswer cancel{false, {}, false};
        QTest::newRow("ten confirms answered OK") << tenConfirms << QList<ScriptBoxAnswer>{ok}
                                                  << true << false << 10 << u"confirmed=10"_s;
        QTest::newRow("ten confirms answered Cancel")
            << tenConfirms << QList<ScriptBoxAnswer>{cancel} << true << false << 10
            << u"confirmed=0"_s;
        QTest::newRow("prompt answered")
            << prompt << QList<ScriptBoxAnswer>{{true, u"新名称"_s, false}} << true << false << 1
            << u"value=新名称"_s;
        QTest::newRow("prompt cancelled")
            << prompt << QList<ScriptBoxAnswer>{{false, u"新名称"_s, false}} << true << false << 1
            << u"value=null"_s;
        QTest::newRow("no handler")
            << tenConfirms << QList<ScriptBoxAnswer>{ok} << false << false << 0 << u"confirmed=0"_s;
        QTest::newRow("silent") << tenConfirms << QList<ScriptBoxAnswer>{ok} << true << true << 0
                                << u"confirmed=0"_s;
    }
    void boxAnswersReachThePage()
    {
        QFETCH(QByteArray, script);
        QFETCH(QList<ScriptBoxAnswer>, answers);
        QFETCH(bool, handled);
        QFETCH(bool, silent);
        QFETCH(int, boxes);
        QFETCH(QString, report);
        PageServer server;
        server.setPage(u"/boxes.html"_s, page(script));
        QWidget window;
        auto browser = createBrowserControl(&window);
        BoxAnswers user;
        user.answers = answers;
        if (handled) browser->setScriptBoxHandler(user.handler());
        browser->setSilent(silent);
        window.show();
        browser->navigate(server.base() + u"/boxes.html"_s);
        const QString target = u"/report?"_s + report;
        QTRY_VERIFY2_WITH_TIMEOUT(
            server.requests.contains(QString::fromUtf8(QUrl(target).toEncoded())),
            qPrintable(server.requests.join(u", "_s)), 20000);
        QCOMPARE(user.asked.size(), boxes);
        for (int i = 0; i < user.asked.size(); ++i) {
            const ScriptBox &box = user.asked.at(i);
            QCOMPARE(box.origin, server.base());
            // The check box comes with the page's second box.
            QCOMPARE(box.offersStop, i > 0);
        }
        if (boxes == 10) QCOMPARE(user.asked.last().text, u"删除第 9 行？"_s);
        if (script.contains("prompt")) {
            QCOMPARE(user.asked.first().kind, ScriptBox::Kind::Prompt);
            QCOMPARE(user.asked.first().defaultValue, u"默认"_s);
        }
    }

    // Ticked, the check box stops the loop at once: nothing more is shown, confirms and prompts
    // answer Cancel, and the page goes on.
    void theTickStopsALoopAtOnce()
    {
        PageServer server;
        server.setPage(
            u"/loop.html"_s,
            page("var yes = 0, typed = 0;"
                 "for (var i = 0; i < 40; ++i) { alert('第 ' + i + ' 次');"
                 "  if (confirm('继续？')) ++yes; if (prompt('名称') !== null) ++typed; }"
                 "report('yes=' + yes + '&typed=' + typed);"));
        QWidget window;
        auto browser = createBrowserControl(&window);
        BoxAnswers user;
        // The alert, then the confirm: OK, and the tick.
        user.answers = {{true, {}, false}, {true, {}, true}};
        browser->setScriptBoxHandler(user.handler());
        window.show();
        browser->navigate(server.base() + u"/loop.html"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(server.requests.contains(u"/report?yes=1&typed=0"_s),
                                  qPrintable(server.requests.join(u", "_s)), 20000);
        QCOMPARE(user.asked.size(), 2);
        QCOMPARE(user.asked.at(1).kind, ScriptBox::Kind::Confirm);
        QVERIFY(user.asked.at(1).offersStop);
    }

    // Once stopped, what the page does by itself lifts nothing: its own history entries, hash
    // changes, reloads, frames, redirects and links it clicks itself. The window's navigation
    // does, and the next page starts afresh.
    void onlyTheUserLiftsTheStop()
    {
        PageServer server;
        // Three rounds of the same page: two boxes, the tick, then the page's own doings, each
        // followed by a box; every round reloads the page until the last, which follows its
        // own link to a frameset and a redirect.
        server.setPage(
            u"/trap.html"_s,
            page("var n = Number(sessionStorage.getItem('n') || 0);"
                 "sessionStorage.setItem('n', n + 1);"
                 "alert('一 ' + n); alert('二 ' + n);"
                 "history.pushState({}, '', '/trap.html?pushed=' + n); alert('pushed ' + n);"
                 "location.hash = 'h' + n; alert('hash ' + n);"
                 "report('round=' + n);"
                 "if (n < 2) location.reload();"
                 "else { var a = document.createElement('a'); a.href = '/frames.html';"
                 "  document.body.appendChild(a); a.click(); }"));
        server.setPage(u"/frames.html"_s,
                       "<html><body><iframe src=\"/framed.html\"></iframe><script>"
                       "alert('frameset');</script></body></html>");
        server.setPage(u"/framed.html"_s, page("alert('frame'); report('framed');"
                                               "top.location.href = '/moved';"));
        PageServer::Answer moved;
        moved.status = "302 Found";
        moved.headers = {{"Location", "/landed.html"}};
        server.setAnswer(u"/moved"_s, moved);
        server.setPage(u"/landed.html"_s, page("alert('landed'); report('landed');"));
        server.setPage(u"/next.html"_s, page("alert('next 1'); alert('next 2'); report('next');"));

        QWidget window;
        window.resize(640, 480);
        auto browser = createBrowserControl(&window);
        BoxAnswers user;
        user.answers = {{true, {}, false}, {true, {}, true}, {true, {}, false}};
        browser->setScriptBoxHandler(user.handler());
        window.show();
        browser->navigate(server.base() + u"/trap.html"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(server.requests.contains(u"/report?landed"_s),
                                  qPrintable(server.requests.join(u", "_s)), 30000);
        for (const QString &seen : {u"/report?round=0"_s, u"/report?round=1"_s,
                                    u"/report?round=2"_s, u"/report?framed"_s})
            QVERIFY2(server.requests.contains(seen), qPrintable(server.requests.join(u", "_s)));
        QCOMPARE(user.asked.size(), 2);

        browser->navigate(server.base() + u"/next.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/report?next"_s), 20000);
        QCOMPARE(user.asked.size(), 4);
        QCOMPARE(user.asked.at(2).text, u"next 1"_s);
        QVERIFY(!user.asked.at(2).offersStop);
        QVERIFY(user.asked.at(3).offersStop);
    }

    // A link the user clicks lifts the stop; the same link clicked by the page's script did not.
    void aLinkTheUserClicksLiftsTheStop()
    {
        PageServer server;
        server.setPage(
            u"/stop.html"_s,
            "<html><body style=\"margin:0\">"
            "<a id=\"l\" href=\"/after.html\" style=\"display:block;height:300px\">下一页</a>"
            "<div id=\"free\" style=\"height:200px\">空白</div><script>" +
                QByteArray(kReport) +
                "document.getElementById('free').onmousedown = function() {"
                "  report('free'); };"
                "alert('1'); alert('2'); alert('3'); report('ready');"
                "if (location.search == '?auto') document.getElementById('l').click();"
                "</script></body></html>");
        server.setPage(u"/after.html"_s, page("alert('after'); report('after');"));
        QWidget window;
        window.resize(640, 480);
        auto browser = createBrowserControl(&window);
        browser->setPlace(QRect(0, 0, 640, 480));
        BoxAnswers user;
        const ScriptBoxAnswer ok{true, {}, false};
        const ScriptBoxAnswer tick{true, {}, true};
        user.answers = {ok, tick, ok, tick, ok};
        browser->setScriptBoxHandler(user.handler());
        window.show();
        // The script's own click leads to the next page, whose box stays stopped.
        browser->navigate(server.base() + u"/stop.html?auto"_s);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(u"/report?after"_s), 20000);
        QCOMPARE(user.asked.size(), 2);

        browser->navigate(server.base() + u"/stop.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.count(u"/report?ready"_s) == 2, 20000);
        QCOMPARE(user.asked.size(), 4);
        // Once the view takes clicks, the user clicks the link.
        QVERIFY(clickUntil(browser->widget(), QPoint(100, 400),
                           [&] { return server.requests.contains(u"/report?free"_s); }));
        QTest::mouseClick(pageInput(browser->widget()), Qt::LeftButton, {}, QPoint(100, 100));
        QTRY_VERIFY_WITH_TIMEOUT(server.requests.count(u"/report?after"_s) == 2, 20000);
        QCOMPARE(user.asked.size(), 5);
        QCOMPARE(user.asked.at(4).text, u"after"_s);
        QVERIFY(!user.asked.at(4).offersStop);
    }

    // The window may take the view with it before the control goes; the control still answers
    // from what it was told.
    void viewMayGoFirst()
    {
        PageServer server;
        auto *window = new QWidget;
        auto browser = createBrowserControl(window);
        window->show();
        browser->navigate(server.base() + u"/gone.html"_s);
        browser->setSilent(true);
        QPointer<QWidget> view = browser->widget();
        delete window;
        QVERIFY(!view);
        QVERIFY(!browser->widget());
        QCOMPARE(browser->url(), server.base() + u"/gone.html"_s);
        QVERIFY(browser->isSilent());
        browser->setSilent(false);
        QVERIFY(!browser->isSilent());
        browser->setPlace(QRect(0, 0, 10, 10));
        QCOMPARE(browser->place(), QRect());
        browser->setScriptBoxHandler([](const ScriptBox &) { return ScriptBoxAnswer{}; });
        browser->navigate(server.base() + u"/later.html"_s);
        QCOMPARE(browser->url(), server.base() + u"/later.html"_s);
        browser.reset();
    }
};

SITE_BROWSER_TEST_MAIN(TestBrowserControl)
#include "tst_browsercontrol.moc"
