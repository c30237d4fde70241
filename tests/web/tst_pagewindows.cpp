#include "platform/BrowserControl.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "support/PageSite.h"
#include "web/PageWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

PageWindow *showPage(PageSite &s, const QString &name)
{
    return qobject_cast<PageWindow *>(s.t.ctx->windows.show(name));
}

int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

} // namespace

class TestPageWindows : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing of the engine is mapped until a page window opens.
    void engineLoadsWithTheFirstPage()
    {
        QVERIFY(!browserModuleLoaded());
        QCOMPARE(mappedWebEngine(), QString());
        PageSite s;
        QVERIFY(showPage(s, u"mp3sc"_s));
        QVERIFY(browserModuleLoaded());
        QVERIFY(!mappedWebEngine().isEmpty());
    }

    void firstNavigationReachesTheSite_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sc") << "sc"
                            << "/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tv_"
                               "tessavane_com|yccloudiis_tv7|HOST"
                            << "视频上传 :新闻";
        QTest::newRow("sc2") << "sc2"
                             << "//admin/v/2/temppc.asp?ParentID=993&classname=7&pid=veidos_"
                                "tessavane"
                             << "视频上传 :新闻";
        QTest::newRow("mp3sc") << "mp3sc"
                               << "/music_tessavane_com/AsaiUp/temp.html"
                               << "mp3上传中....";
        QTest::newRow("oa2") << "oa2"
                             << "/iis2023.asp"
                             << "IIS  服务器公网 域名：http://media.example    登陆时间：";
        QTest::newRow("webmyie") << "webmyie"
                                 << "/cloud_tessavane_com/cloud_tessavane_com_more.asp"
                                 << "rara 澜栖";
        QTest::newRow("hub") << "tessavane"
                             << "/index.asp"
                             << "岚澄资本 ERP系统 V3";
    }
    void firstNavigationReachesTheSite()
    {
        QFETCH(QString, window);
        QFETCH(QString, target);
        QFETCH(QString, caption);
        PageSite s;
        s.t.writeSettings("127.0.0.1|http://media.example|127.0.0.1:6818|user7|||127.0.0.1\r\n");
        s.t.ctx->state.UploadClassId = u"7"_s;
        s.t.ctx->state.UploadClassTitle = u"新闻"_s;
        PageWindow *w = showPage(s, window);
        QVERIFY(w);
        QVERIFY(w->browser());
        QCOMPARE(w->browser()->widget()->objectName(), u"WebBrowser1"_s);
        QVERIFY2(s.waitForRequest(target.replace(u"HOST"_s, s.server.host())),
                 qPrintable(s.requests().join(u", "_s)));
        QVERIFY2(w->windowTitle().startsWith(caption), qPrintable(w->windowTitle()));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // Before any category was chosen the upload page loads all the same, with an empty id.
    void uploadWithoutCategory()
    {
        PageSite s;
        PageWindow *w = showPage(s, u"sc"_s);
        QCOMPARE(w->windowTitle(), u"视频上传 :"_s);
        QVERIFY(s.waitForRequest(u"/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tv_"
                                 u"tessavane_com|yccloudiis_tv|"_s +
                                 s.server.host()));
    }

    void openInDefaultBrowser()
    {
        PageSite s;
        s.t.ctx->state.UploadClassId = u"12"_s;
        PageWindow *w = showPage(s, u"sc"_s);
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QCOMPARE(s.t.starter.started.size(), 1);
        QCOMPARE(s.t.starter.started[0].commandLine,
                 u"explorer.exe "_s + s.server.host() +
                     u"/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?iyie_12"_s);
        QCOMPARE(s.t.starter.started[0].windowStyle, int(StyleMinimised));
    }

    // The column page names the entry in the TV player's number box; none while it is closed.
    void columnPageNamesTheTvPlayersEntry()
    {
        PageSite s;
        PageWindow *w = showPage(s, u"xz"_s);
        QCOMPARE(w->browser()->url(), u"http://127.0.0.1:6818/lm.asp?id="_s);
        QCOMPARE(w->windowTitle(), u"daongloding"_s);
        w->close();
        QTRY_VERIFY(!s.t.ctx->windows.find(u"xz"_s));

        s.t.ctx->windows.add(u"music"_s, [] {
            auto *music = new SiteWindow;
            (new QLineEdit(u"42"_s, music))->setObjectName(u"Text2"_s);
            return music;
        });
        s.t.ctx->windows.show(u"music"_s);
        w = showPage(s, u"xz"_s);
        QCOMPARE(w->browser()->url(), u"http://127.0.0.1:6818/lm.asp?id=42"_s);
    }

    // A failed query reaches the opener's guard as a message; no window stays behind.
    void failedQueryIsReported()
    {
        PageSite s;
        s.cat.exec(u"delete from Performance where ptype='tvip'"_s);
        guarded(s.t.dialogs, u"上传"_s, [&] { showPage(s, u"sc"_s); });
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        QVERIFY(s.t.dialogs.messages().first().contains(u"上传"_s));
        QVERIFY(!s.t.ctx->windows.find(u"sc"_s));
    }

    void closingAWindowFreesItsView()
    {
        PageSite s;
        PageWindow *w = showPage(s, u"sc2"_s);
        QPointer<QWidget> view = w->browser()->widget();
        QVERIFY(view);
        w->close();
        QTRY_VERIFY(!view);
        QVERIFY(!s.t.ctx->windows.find(u"sc2"_s));
    }

    void statusPageStaysMaximised()
    {
        PageSite s;
        PageWindow *w = showPage(s, u"oa2"_s);
        QTRY_VERIFY(w->isMaximized());
        w->showNormal();
        QTRY_VERIFY(w->isMaximized());
        QTRY_COMPARE(w->browser()->place().height(), qRound(0.98 * w->height()));
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
    }

    // Links with a target and window.open load in the office login window's own browser.
    void newWindowsStayInTheOfficeLoginWindow()
    {
        PageSite s;
        s.server.setPage(u"/cloud_tessavane_com/cloud_tessavane_com_more.asp"_s,
                         "<html><body><a id=\"l\" href=\"/linked.html\" target=\"_blank\">x</a>"
                         "<script>setTimeout(function(){document.getElementById('l').click();},"
                         "50);</script></body></html>");
        s.server.setPage(u"/linked.html"_s,
                         "<html><body><script>setTimeout(function(){window.open('/opened.html');"
                         "},50);</script></body></html>");
        const int before = visibleTopLevels();
        PageWindow *w = showPage(s, u"webmyie"_s);
        QVERIFY(w->browser()->isSilent());
        QVERIFY2(s.waitForRequest(u"/opened.html"_s), qPrintable(s.requests().join(u", "_s)));
        QVERIFY(s.requests().contains(u"/linked.html"_s));
        QTRY_VERIFY(w->browser()->url().endsWith(u"/opened.html"_s));
        QCOMPARE(visibleTopLevels(), before + 1);
        QCOMPARE(w->findChildren<QWidget *>(u"WebBrowser1"_s).size(), 1);
    }

    // The account box takes no part in 登陆; the site button opens the root.
    void officeLoginButtons()
    {
        PageSite s;
        PageWindow *w = showPage(s, u"webmyie"_s);
        auto *account = w->findChild<QLineEdit *>(u"Text1"_s);
        QCOMPARE(account->text(), u"user7"_s);
        QCOMPARE(account->accessibleName(), u"账号："_s);
        QCOMPARE(w->findChild<QLineEdit *>(u"Text2"_s)->echoMode(), QLineEdit::Password);
        account->setText(u"someone-else"_s);
        w->findChild<QPushButton *>(u"Command2"_s)->click();
        QVERIFY(s.waitForRequest(
            u"/cloud_tessavane_com/cloud_tessavane_com_more.asp?authorname=user7"_s));
        w->findChild<QPushButton *>(u"Command1"_s)->click();
        QVERIFY(s.waitForRequest(u"/"_s));
    }
};

SITE_BROWSER_TEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
