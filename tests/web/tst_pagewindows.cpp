/*
 * Opens the program's page windows against a test web server and checks the address each asks for,
 * its caption, the boxes the user sees and what is left once it closes. Every test makes its own
 * PageSite, prepares catalogue rows, settings or context state where it needs them, and then opens
 * a window by name through showPage. Outcomes are read back from the requests the server received,
 * the boxes the dialogs recorded and the commands the starter recorded. Loading and closing go
 * through the event loop, so those checks wait, while button clicks answer at once. Qt Test runs
 * the slots in the order they are declared, and the first one depends on that.
 */
#include "platform/BrowserControl.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "support/PageSite.h"
#include "web/PageWindow.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The cast gives null when what was shown is not a PageWindow, so a caller that goes on to use the
// result should check it first.
PageWindow *showPage(PageSite &s, const QString &name)
{
    return qobject_cast<PageWindow *>(s.t.ctx->windows.show(name));
}

// Counts every visible top-level widget of the process, so a test compares the count before and
// after a step instead of expecting a fixed number.
int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// One row of the taobaoshop table, as the password test inserts it.
struct Shop
{
    // The order matters: the rows below are brace-initialised by position, and all four fields are
    // strings, so a swapped pair would still compile and put values in the wrong columns.
    QString user, name, type, password;
};

} // namespace

// Lets a list of shops be a test data column, since QTest::addColumn and QFETCH need a type known
// to the meta-type system. It has to stand outside the unnamed namespace because it specialises a
// Qt template.
Q_DECLARE_METATYPE(QList<Shop>)

class TestPageWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing of the engine is mapped until a page window opens.
    void engineLoadsWithTheFirstPage()
    {
        // Checked before a PageSite exists, so making the site cannot hide an engine that was
        // loaded too early.
        QVERIFY(!browserModuleLoaded());
        // Comparing with an empty string, not just testing for one, makes a failure print what was
        // found.
        QCOMPARE(mappedWebEngine(), QString());
        PageSite s;
        QVERIFY(showPage(s, WindowName::MusicUpload));
        QVERIFY(browserModuleLoaded());
        QVERIFY(!mappedWebEngine().isEmpty());
    }

    // HOST in a target is a placeholder: the server's host is known only once the test has made
    // its PageSite. Captions are prefixes, so a row may leave out an ending that varies, such as
    // the login time in the oa2 row.
    void firstNavigationReachesTheSite_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("caption");
        // The 7 after yccloudiis_tv is the category id the test puts in the state, and 新闻 in the
        // caption is the category title.
        QTest::newRow("sc") << WindowName::VideoUpload
                            << "/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tv_"
                               "tessavane_com|yccloudiis_tv7|HOST"
                            << "视频上传 :新闻";
        QTest::newRow("sc2") << WindowName::ServerUpload
                             << "//admin/v/2/temppc.asp?ParentID=993&classname=7&pid=veidos_"
                                "tessavane"
                             << "视频上传 :新闻";
        QTest::newRow("mp3sc") << WindowName::MusicUpload << "/music_tessavane_com/AsaiUp/temp.html"
                               << "mp3上传中....";
        // The address in this caption is the second field of the settings line that the test
        // writes.
        QTest::newRow("oa2") << WindowName::StatusPage << "/iis2023.asp"
                             << "IIS  服务器公网 域名：http://media.example    登陆时间：";
        QTest::newRow("webmyie") << WindowName::OfficeLogin
                                 << "/cloud_tessavane_com/cloud_tessavane_com_more.asp"
                                 << "rara 澜栖";
        QTest::newRow("hub") << WindowName::Hub << "/index.asp"
                             << "岚澄资本 ERP系统 V3";
    }
    void firstNavigationReachesTheSite()
    {
        QFETCH(QString, window);
        QFETCH(QString, target);
        QFETCH(QString, caption);
        PageSite s;
        // The settings and the category must be in place before the window opens, because its
        // caption and first address are made from them.
        s.t.writeSettings("127.0.0.1|http://media.example|127.0.0.1:6818|user7|||127.0.0.1\r\n");
        s.t.ctx->state.uploadCategoryId = u"7"_s;
        s.t.ctx->state.uploadCategoryTitle = u"新闻"_s;
        PageWindow *w = showPage(s, window);
        QVERIFY(w);
        QVERIFY(w->browser());
        QCOMPARE(w->browser()->widget()->objectName(), u"WebBrowser1"_s);
        // replace changes the fetched copy in place, so the row's own data keeps its placeholder.
        QVERIFY2(s.waitForRequest(target.replace(u"HOST"_s, s.server.host())),
                 qPrintable(s.requests().join(u", "_s)));
        QVERIFY2(w->windowTitle().startsWith(caption), qPrintable(w->windowTitle()));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // Before any category was chosen the upload page loads all the same, with an empty id.
    void uploadWithoutCategory()
    {
        // No category is set here, so the caption ends at its colon and nothing stands between
        // yccloudiis_tv and the bar in the address.
        PageSite s;
        PageWindow *w = showPage(s, WindowName::VideoUpload);
        QCOMPARE(w->windowTitle(), u"视频上传 :"_s);
        QVERIFY(s.waitForRequest(u"/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tv_"
                                 u"tessavane_com|yccloudiis_tv|"_s +
                                 s.server.host()));
    }

    void openInDefaultBrowser()
    {
        PageSite s;
        s.t.ctx->state.uploadCategoryId = u"12"_s;
        PageWindow *w = showPage(s, WindowName::VideoUpload);
        // The button makes an address of its own: the same page as the window loads, but with
        // iyie_ and the category id as the query, here iyie_12, in place of the pid form.
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QCOMPARE(s.t.starter.started.size(), 1);
        // The checked address, with its scheme: what was checked is what is handed on.
        QCOMPARE(s.t.starter.started[0].commandLine,
                 u"explorer.exe "_s + s.server.base() +
                     u"/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?iyie_12"_s);
        QCOMPARE(s.t.starter.started[0].windowStyle, int(StyleMinimised));
    }

    // The column page names the entry the TV player shows; none while it is closed.
    void columnPageNamesTheTvPlayersEntry()
    {
        // The address is read straight after opening, while the page is still unanswered, so these
        // checks see the address asked for.
        PageSite s;
        // The column page's port is the site's own; on a loopback address where no demo
        // listens the page never answers, so a running demo cannot change what is seen.
        s.t.ctx->state.serverAddress = u"127.0.0.9"_s;
        PageWindow *w = showPage(s, WindowName::Columns);
        QCOMPARE(w->browser()->url(), u"http://127.0.0.9:6818/lm.asp?id="_s);
        QCOMPARE(w->windowTitle(), u"daongloding"_s);
        // The first window must be gone from the registry before the name is shown again, so that
        // the second show makes a new window that reads the new entry.
        w->close();
        QTRY_VERIFY(!s.t.ctx->windows.find(WindowName::Columns));

        s.t.ctx->tvPlayerEntry = u"42"_s; // what an open TV player publishes
        w = showPage(s, WindowName::Columns);
        QCOMPARE(w->browser()->url(), u"http://127.0.0.9:6818/lm.asp?id=42"_s);
    }

    // A failed query reaches the opener's guard as a message; no window stays behind.
    void failedQueryIsReported()
    {
        PageSite s;
        // Takes away the row that the upload page's address is built from, so opening the window
        // fails.
        s.cat.exec(u"delete from Performance where ptype='tvip'"_s);
        // guarded runs the callback and turns its failure into one message; the title given here,
        // 上传, is looked for in that message below.
        guarded(s.t.dialogs, u"上传"_s, [&] { showPage(s, WindowName::VideoUpload); });
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        QVERIFY(s.t.dialogs.messages().first().contains(u"上传"_s));
        QVERIFY(!s.t.ctx->windows.find(WindowName::VideoUpload));
    }

    // Values from the catalogue or the settings that are no web address open no page: one
    // message names the value and no window stays.
    void pagesOpenOnlyWebAddresses_data()
    {
        // Many values end in # or //, so that whatever a window appends becomes a fragment or a
        // script comment and the value alone decides what the address means.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("source"); // tvip, status link or media base
        QTest::newRow("local file as tvip") << WindowName::VideoUpload << "file:///etc/passwd#"
                                            << "tvip";
        QTest::newRow("script as tvip") << WindowName::VideoUpload
                                        << "javascript:document.title='x'//"
                                        << "tvip";
        QTest::newRow("script read as host and port") << WindowName::VideoUpload
                                                      << "javascript:0/document.title='x'//"
                                                      << "tvip";
        // C:0 can be read as a host named C with port 0, so finding a host and a port is not
        // enough to make a value a web address.
        QTest::newRow("drive read as host and port") << WindowName::StatusPage
                                                     << "C:0/../etc/passwd#"
                                                     << "1380";
        QTest::newRow("local file as status link") << WindowName::StatusPage
                                                   << "file:///etc/passwd#"
                                                   << "1380";
        QTest::newRow("browser page as status link") << WindowName::StatusPage
                                                     << "chrome://settings#"
                                                     << "1380";
        QTest::newRow("script as media base") << WindowName::MusicUpload
                                              << "javascript:alert(1)//"
                                              << "media";
        // This value has neither scheme nor host, so it is refused although nothing in it names
        // another scheme.
        QTest::newRow("relative media base") << WindowName::ServerUpload << "/site"
                                             << "media";
    }
    void pagesOpenOnlyWebAddresses()
    {
        QFETCH(QString, window);
        QFETCH(QString, value);
        QFETCH(QString, source);
        PageSite s;
        // The source column says where the value is planted: the catalogue's tvip entry, the link
        // of class 1380 or the media base in the state. It must be there before the window opens,
        // since the address is built then.
        if (source == u"tvip"_s) s.cat.setTvIp(value);
        if (source == u"1380"_s) s.cat.setClassLink(1380, value);
        if (source == u"media"_s) s.t.ctx->state.mediaBaseUrl = value;
        guarded(s.t.dialogs, u"打开"_s, [&] { showPage(s, window); });
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        const QString message = s.t.dialogs.messages().first();
        // Only the opening quote is matched, so the message may go on to quote a longer address
        // that begins with the value.
        QVERIFY2(message.contains(u"“"_s + value), qPrintable(message));
        QVERIFY2(message.contains(u"不是 http 或 https 网址"_s), qPrintable(message));
        QVERIFY(!s.t.ctx->windows.find(window));
    }

    // The upload window's browser button hands the page to the browser only while it is a web
    // address.
    void browserButtonHandsOnlyWebAddresses()
    {
        PageSite s;
        s.t.ctx->state.uploadCategoryId = u"12"_s;
        // The window opens while the catalogue still holds a good address; the values below are
        // planted afterwards.
        PageWindow *w = showPage(s, WindowName::VideoUpload);
        QVERIFY(w);
        for (const QString &value :
             {u"javascript:alert(1)//"_s, u"javascript:0/alert(1)//"_s, u"chrome://settings"_s,
              u"/relative"_s, u"\\\\server\\share"_s}) {
            // The message must name the value just planted, which shows that the button reads the
            // catalogue at each click and not once when the window opens.
            s.cat.setTvIp(value);
            // Cleared in each round so that exactly one message is expected per click. The starter
            // is not cleared, so its zero covers all the rounds so far.
            s.t.dialogs.clear();
            w->findChild<QPushButton *>(u"Command1"_s)->click();
            QCOMPARE(s.t.starter.started.size(), 0);
            QCOMPARE(s.t.dialogs.messages().size(), 1);
            QVERIFY2(s.t.dialogs.messages().first().contains(u"“"_s + value),
                     qPrintable(s.t.dialogs.messages().first()));
        }
    }

    // A page's boxes reach the user through the dialogs, titled with the window's caption, the
    // check box from the second one on; once ticked, the loop runs on without boxes. The
    // window's own navigation lets the next page's boxes through again.
    void pageBoxesReachTheUser()
    {
        PageSite s;
        // The page runs twelve rounds of an alert and a confirm, counts the accepted confirms and
        // reports the count in a request, which can be sent only after the loop has ended.
        s.server.setPage(
            u"/music_tessavane_com/AsaiUp/temp.html"_s,
            "<html><body><script>"
            "var yes = 0; for (var i = 0; i < 12; ++i) {"
            "  alert('第 ' + i + ' 个'); if (confirm('确定？')) ++yes; }"
            "var r = new XMLHttpRequest(); r.open('GET', '/after-boxes?' + yes); r.send();"
            "</script></body></html>");
        // Three answers cover the whole loop: alert 0, confirm 0, which is accepted and makes yes
        // 1, and alert 1, where the box is ticked. From confirm 1 on no box is shown and every
        // confirm counts as refused, so the page reports /after-boxes?1.
        for (bool tick : {false, false, true})
            s.t.dialogs.scriptBoxAnswers.enqueue({true, {}, tick});
        PageWindow *w = showPage(s, WindowName::MusicUpload);
        QVERIFY(w);
        QVERIFY2(s.waitForRequest(u"/after-boxes?1"_s), qPrintable(s.requests().join(u", "_s)));
        const QList<ScriptedDialogs::Shown> shown = s.t.dialogs.shown;
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, u"alert"_s);
        QCOMPARE(shown[0].text, u"第 0 个"_s);
        QCOMPARE(shown[1].kind, u"confirm"_s);
        QCOMPARE(shown[2].text, u"第 1 个"_s);
        // The first box of a page does not offer to stop further boxes; the second and third do.
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].title, u"mp3上传中...."_s);
            QCOMPARE(shown[i].origin, s.server.base());
            QCOMPARE(shown[i].offersStop, i > 0);
        }

        s.server.setPage(u"/other.html"_s, "<html><body><script>alert('again');"
                                           "</script></body></html>");
        // Stopping the boxes lasts only until this navigation: the alert of the new page is the
        // fourth box shown, and as the first of its page it again makes no offer to stop.
        w->browser()->navigate(s.server.base() + u"/other.html"_s);
        QTRY_COMPARE_WITH_TIMEOUT(s.t.dialogs.shown.size(), 4, 20000);
        QCOMPARE(s.t.dialogs.shown[3].text, u"again"_s);
        QVERIFY(!s.t.dialogs.shown[3].offersStop);
    }

    // 密码修改 sets the password of the shown account's one taobao shop, with the shop named by
    // the user when there are several.
    void passwordChange_data()
    {
        // Each row gives the shops in insertion order, what is typed as the new password, and the
        // expected messages and stored passwords.
        QTest::addColumn<QList<Shop>>("shops");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("answers"); // shop names typed into the input box
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("passwords"); // afterwards, in row order
        QTest::addColumn<bool>("asked");            // which shop, in an input box
        const Shop mine{u"user7"_s, u"店A"_s, u"taobao"_s, u"old"_s};
        const Shop second{u"user7"_s, u"店B"_s, u"taobao"_s, u"old"_s};
        const Shop otherUser{u"user8"_s, u"店A"_s, u"taobao"_s, u"old"_s};
        const Shop otherType{u"user7"_s, u"店C"_s, u"jd"_s, u"old"_s};
        const QString done = u"密码修改成功！！！"_s;
        // The spaces around the typed password are dropped before it is stored. The other two rows
        // keep theirs: one belongs to another user, the other is not a taobao shop.
        QTest::newRow("one shop") << QList<Shop>{mine, otherUser, otherType} << u"  new  "_s
                                  << QStringList() << QStringList{done}
                                  << QStringList{u"new"_s, u"old"_s, u"old"_s} << false;
        // Spaces alone are trimmed to nothing, which is refused before any row changes.
        QTest::newRow("blank refused")
            << QList<Shop>{mine} << u"   "_s << QStringList() << QStringList{u"空密码不能保存"_s}
            << QStringList{u"old"_s} << false;
        QTest::newRow("no shop of this user")
            << QList<Shop>{otherUser, otherType} << u"new"_s << QStringList()
            << QStringList{u"账号“user7”没有淘宝店铺账号"_s} << QStringList{u"old"_s, u"old"_s}
            << false;
        // The shop name typed into the box is trimmed too, so 店B with spaces around it still finds
        // its shop.
        QTest::newRow("two shops, one named")
            << QList<Shop>{mine, second} << u"new"_s << QStringList{u" 店B "_s} << QStringList{done}
            << QStringList{u"old"_s, u"new"_s} << true;
        // With no answer queued the input box counts as cancelled, so nothing is stored and no
        // message follows.
        QTest::newRow("two shops, cancelled")
            << QList<Shop>{mine, second} << u"new"_s << QStringList() << QStringList()
            << QStringList{u"old"_s, u"old"_s} << true;
        QTest::newRow("two shops, another name")
            << QList<Shop>{mine, second} << u"new"_s << QStringList{u"店X"_s}
            << QStringList{u"“店X”不是账号“user7”的淘宝店铺"_s} << QStringList{u"old"_s, u"old"_s}
            << true;
        // Two rows with the same shop name are one shop, so the user is not asked. Both rows get
        // the new password, and the message gives the number of rows in place of the usual success
        // text.
        QTest::newRow("one shop in two rows")
            << QList<Shop>{mine, mine} << u"new"_s << QStringList()
            << QStringList{u"店铺“店A”有 2 条账号记录"_s} << QStringList{u"new"_s, u"new"_s}
            << false;
        // The quote and the statement after it must be stored exactly as typed, as part of the
        // password.
        QTest::newRow("quotes are text")
            << QList<Shop>{mine} << u"x'; delete from taobaoshop; --"_s << QStringList()
            << QStringList{done} << QStringList{u"x'; delete from taobaoshop; --"_s} << false;
    }
    void passwordChange()
    {
        QFETCH(QList<Shop>, shops);
        QFETCH(QString, typed);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, passwords);
        QFETCH(bool, asked);
        PageSite s;
        for (const Shop &shop : shops)
            s.cat.exec(u"insert into taobaoshop (userid, shopname, shoptype, shoppwd) values "
                       u"(?, ?, ?, ?)"_s,
                       {shop.user, shop.name, shop.type, shop.password});
        // Answers are queued before the click, because the boxes open and are answered while the
        // click is being handled.
        for (const QString &answer : answers)
            s.t.dialogs.inputAnswers.enqueue(answer);
        PageWindow *w = showPage(s, WindowName::OfficeLogin);
        auto *button = w->findChild<QPushButton *>(u"Command4"_s);
        QVERIFY(button);
        QCOMPARE(button->text(), u"密码修改"_s);
        w->findChild<QLineEdit *>(u"Text2"_s)->setText(typed);
        // click runs the button's handler before it returns, so the messages and the table can be
        // read straight away.
        button->click();

        const QStringList shown = s.t.dialogs.messages();
        // The sizes are compared first; a mismatch ends the test here, before the loop could index
        // past the end of the shown messages.
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(shown[i].contains(messages[i]), qPrintable(shown[i]));
        QStringList after;
        // Relies on a new PageSite having an empty taobaoshop table that numbers its rows from 1,
        // so that id 1 is the first shop inserted.
        for (int id = 1; id <= shops.size(); ++id)
            after
                << s.cat.scalar(u"select shoppwd from taobaoshop where id = ?"_s, {id}).toString();
        QCOMPARE(after, passwords);
        // Several shops: the user is asked, and the question names them.
        QStringList questions;
        // messages() leaves input boxes out, as the cancelled row shows, so the questions are
        // picked from the full list of boxes.
        for (const auto &box : s.t.dialogs.shown) {
            if (box.kind == u"input"_s) questions << box.text;
        }
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(questions[0].contains(u"店A"_s) && questions[0].contains(u"店B"_s),
                     qPrintable(questions[0]));
    }

    void closingAWindowFreesItsView()
    {
        PageSite s;
        PageWindow *w = showPage(s, WindowName::ServerUpload);
        // A QPointer turns null when its widget is destroyed, so it can be tested after the window
        // and its view are gone.
        QPointer<QWidget> view = w->browser()->widget();
        QVERIFY(view);
        w->close();
        QTRY_VERIFY(!view);
        QVERIFY(!s.t.ctx->windows.find(WindowName::ServerUpload));
    }

    void statusPageStaysMaximised()
    {
        PageSite s;
        PageWindow *w = showPage(s, WindowName::StatusPage);
        QTRY_VERIFY(w->isMaximized());
        // Restoring the window is undone and it goes back to maximised, while minimising it
        // further down is allowed to last.
        w->showNormal();
        QTRY_VERIFY(w->isMaximized());
        // The view takes 98 percent of the window's height, rounded: a height of 755 gives 739.9
        // and so 740. The check waits because the view is placed again only after the window's
        // size has changed.
        QTRY_COMPARE(w->browser()->place().height(), qRound(0.98 * w->height()));
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
    }

    // Links with a target and window.open load in the office login window's own browser.
    void newWindowsStayInTheOfficeLoginWindow()
    {
        PageSite s;
        // The link with a target leads to /linked.html, and that page opens /opened.html by
        // script, so one run covers both ways of asking for a new window.
        s.server.setPage(u"/cloud_tessavane_com/cloud_tessavane_com_more.asp"_s,
                         "<html><body><a id=\"l\" href=\"/linked.html\" target=\"_blank\">x</a>"
                         "<script>setTimeout(function(){document.getElementById('l').click();},"
                         "50);</script></body></html>");
        s.server.setPage(u"/linked.html"_s,
                         "<html><body><script>setTimeout(function(){window.open('/opened.html');"
                         "},50);</script></body></html>");
        // Taken before the login window opens, so that the later count may be higher by that one
        // window only.
        const int before = visibleTopLevels();
        PageWindow *w = showPage(s, WindowName::OfficeLogin);
        QVERIFY(w->browser()->isSilent());
        QVERIFY2(s.waitForRequest(u"/opened.html"_s), qPrintable(s.requests().join(u", "_s)));
        QVERIFY(s.requests().contains(u"/linked.html"_s));
        // The request arrives before the page is committed, so the view's address may still be the
        // earlier one and has to be waited for.
        QTRY_VERIFY(w->browser()->url().endsWith(u"/opened.html"_s));
        QCOMPARE(visibleTopLevels(), before + 1);
        QCOMPARE(w->findChildren<QWidget *>(u"WebBrowser1"_s).size(), 1);
    }

    // The account box takes no part in 登陆; the site button opens the root.
    void officeLoginButtons()
    {
        PageSite s;
        PageWindow *w = showPage(s, WindowName::OfficeLogin);
        auto *account = w->findChild<QLineEdit *>(u"Text1"_s);
        QCOMPARE(account->text(), u"user7"_s);
        QCOMPARE(account->accessibleName(), u"账号："_s);
        QCOMPARE(w->findChild<QLineEdit *>(u"Text2"_s)->echoMode(), QLineEdit::Password);
        // The request below must still carry user7, the name the box held at first, and not the
        // text typed here.
        account->setText(u"someone-else"_s);
        w->findChild<QPushButton *>(u"Command2"_s)->click();
        QVERIFY(s.waitForRequest(
            u"/cloud_tessavane_com/cloud_tessavane_com_more.asp?authorname=user7"_s));
        // Object names are only unique within a window: Command1 here opens the site's root, while
        // in the video upload window it is the button for the default browser.
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QVERIFY(s.waitForRequest(u"/"_s));
    }
};

// The moc include after this line is needed because the test class is declared in a source file
// and not in a header.
SITE_BROWSER_TEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
