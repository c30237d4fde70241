/*
 * Checks the hub window as a user meets it: its bar of buttons, the pages and programs they open,
 * the timed shutdown and the layout. The tests click buttons by object name or call the tick
 * directly, then read the outcome from what the fixture recorded: requests at the test server,
 * program starts and dialogs shown. Each test builds its own fixture, so no state passes between
 * tests. Maximising, resizing and page loads finish in the event loop, so those are awaited with
 * QTRY checks or waitForRequest; the outcome of a start is checked as soon as the click returns.
 */
#include "hub/HubWindow.h"
#include "platform/BrowserControl.h"
#include "platform/StateStore.h"
#include "platform/Ui.h"
#include "support/PageSite.h"
#include "web/PageWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Hub
{
    Hub()
    {
        // The site name must be set before the hub is shown, because showing it already requests
        // the first page from that host.
        s.t.ctx->config.setText(ConfigText::SiteName, s.server.host());
        // Plain windows under these names give the buttons something to open without the real
        // player and settings windows.
        for (const QString &name : {WindowName::TvPlayer, WindowName::Settings})
            s.t.ctx->windows.add(name, [] { return new SiteWindow; });
        // The cast gives null when the window shown is no HubWindow; barOfButtons checks for that.
        hub = qobject_cast<HubWindow *>(s.t.ctx->windows.show(WindowName::Hub));
    }
    // Finds a button by its object name; an unknown name gives null, so the names in the tables
    // must match the hub's own.
    QPushButton *button(const QString &name) { return hub->findChild<QPushButton *>(name); }

    PageSite s;
    HubWindow *hub = nullptr;
};

} // namespace

class TestHubWindow : public QObject
{
    Q_OBJECT
private slots:
    void barOfButtons()
    {
        Hub h;
        QVERIFY(h.hub);
        QCOMPARE(h.hub->windowTitle(), u"岚澄资本 ERP系统 V3"_s);
        QTRY_VERIFY(h.hub->isMaximized());
        QCOMPARE(h.button(u"gongd1"_s)->text(), h.s.server.host().toUpper());
        QCOMPARE(backColour(h.button(u"gongd1"_s)), QColor(255, 192, 192));
        QCOMPARE(backColour(h.button(u"Command10"_s)), QColor(0, 192, 0));
        QCOMPARE(backColour(h.button(u"Command13"_s)), QColor(192, 255, 255));
        // An invalid colour is the expected answer here: this button has no back colour to report.
        QVERIFY(!backColour(h.button(u"Command12"_s)).isValid());
        QCOMPARE(h.button(u"Command12"_s)->text(), u"快速关机"_s);
        auto *timer = h.hub->findChild<QTimer *>(u"Timer1"_s);
        QVERIFY(timer && timer->isActive());
        // In milliseconds, so the timer ticks once a second.
        QCOMPARE(timer->interval(), 1000);
    }

    void buttonsNavigateTheBrowser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target");
        QTest::newRow("home") << "gongd1"
                              << "/";
        QTest::newRow("office") << "Command7"
                                << "/office_oa_work/index.asp";
        QTest::newRow("second site") << "Command13"
                                     << "/www_mirafen_cn/mirafen/index.asp";
        QTest::newRow("download") << "Command6"
                                  << "/website/article_more.asp?classid=69";
        QTest::newRow("task") << "Command3"
                              << "/cloud_tessavane_com/article.asp";
        QTest::newRow("notes") << "Command5"
                               << "/rw.asp";
    }
    // Waits for the first page before clicking, so that its request is already counted when the
    // way back is checked.
    void buttonsNavigateTheBrowser()
    {
        QFETCH(QString, button);
        QFETCH(QString, target);
        Hub h;
        QVERIFY(h.s.waitForRequest(u"/index.asp"_s));
        h.button(button)->click();
        QVERIFY2(h.s.waitForRequest(target), qPrintable(h.s.requests().join(u", "_s)));
        // "oa主页" goes back to the first page.
        h.button(u"Command8"_s)->click();
        // The count compares whole strings, so /office_oa_work/index.asp does not add to it: one
        // request is the opening page and the second comes from Command8.
        QTRY_COMPARE(h.s.requests().count(u"/index.asp"_s), 2);
    }

    void buttonsShowWindows()
    {
        Hub h;
        h.button(u"Command10"_s)->click();
        QVERIFY(h.s.t.ctx->windows.find(WindowName::Settings));
        h.button(u"Command4"_s)->click();
        QVERIFY(h.s.t.ctx->windows.find(WindowName::OfficeLogin));
        h.button(u"Command1"_s)->click();
        SiteWindow *music = h.s.t.ctx->windows.find(WindowName::TvPlayer);
        QVERIFY(music);
        h.button(u"Command1"_s)->click();
        // The same pointer means that a second click reuses the open window instead of making
        // another.
        QCOMPARE(h.s.t.ctx->windows.find(WindowName::TvPlayer), music);
        QVERIFY(h.s.t.dialogs.shown.isEmpty());
    }

    // WeChat and QQ start from their paths; an empty path or one that names no program is
    // reported and nothing starts.
    void desktopPrograms_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path"); // EXE: a real program file made by the test
        // Part of the dialog's text; empty means that the program must start and no dialog may
        // show.
        QTest::addColumn<QString>("message");
        QTest::newRow("wechat") << "Command2"
                                << "EXE"
                                << "";
        QTest::newRow("qq") << "Command11"
                            << "\"EXE\" -q"
                            << "";
        QTest::newRow("wechat empty") << "Command2"
                                      << ""
                                      << "没有设置微信的程序路径";
        QTest::newRow("qq blank") << "Command11"
                                  << "  "
                                  << "没有设置QQ的程序路径";
        // Lies under Program Files without (x86), where the test puts no file.
        QTest::newRow("no such program") << "Command2"
                                         << "\"C:\\Program Files\\Tencent\\WeChat\\WeChat.exe\""
                                         << "不是这台电脑上的程序";
        // DATA is a file that exists but never gets the execute permission, so existing alone is
        // not enough to start.
        QTest::newRow("not executable") << "Command11"
                                        << "DATA"
                                        << "不是这台电脑上的程序";
        // Paths with blanks, unquoted, as Windows starts them.
        QTest::newRow("wechat under Program Files (x86), unquoted")
            << "Command2"
            << "C:\\Program Files (x86)\\Tencent\\WeChat\\WeChat.exe"
            << "";
        QTest::newRow("qq under a folder with blanks, unquoted") << "Command11"
                                                                 << "SPACED"
                                                                 << "";
        QTest::newRow("qq with blanks, quoted, with an argument") << "Command11"
                                                                  << "\"SPACED\" /q"
                                                                  << "";
        // Differs from the file the test makes only in Weixin for WeChat, so the blanks are not
        // what makes it fail.
        QTest::newRow("unquoted path that names nothing")
            << "Command2"
            << "C:\\Program Files (x86)\\Tencent\\Weixin\\Weixin.exe"
            << "不是这台电脑上的程序";
    }
    // Makes real files for the row's path to name, puts their paths in place of the capital words,
    // and clicks. A row ends either in one start and no dialog or in one dialog and no start.
    void desktopPrograms()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString exe = dir.filePath(u"program"_s);
        const QString data = dir.filePath(u"data.txt"_s);
        for (const QString &file : {exe, data}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        }
        // Only the program becomes executable; data.txt stays a plain file for the DATA row.
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const QString spaced = dir.filePath(u"Program Files (x86)/Tencent/QQ/Bin/QQ.exe"_s);
        Hub h;
        // The fixture's folder for drive C: the row with C:\Program Files
        // (x86)\Tencent\WeChat\WeChat.exe names this file.
        const QString onDriveC =
            h.s.t.driveC() + u"/Program Files (x86)/Tencent/WeChat/WeChat.exe"_s;
        for (const QString &file : {spaced, onDriveC}) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(QFile::copy(exe, file));
            QFile(file).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        // The match is case-sensitive, so the ".exe" in WeChat.exe stays. A row such as "EXE" -q
        // becomes the quoted full path followed by -q.
        path.replace(u"SPACED"_s, spaced).replace(u"EXE"_s, exe).replace(u"DATA"_s, data);

        // Set after the hub is built, so the click has to use the current value. Both commands get
        // the same path, and the row's button decides which one is used.
        h.s.t.ctx->state.weChatCommand = path;
        h.s.t.ctx->state.qqCommand = path;
        h.button(button)->click();
        if (message.isEmpty()) {
            QCOMPARE(h.s.t.starter.started.size(), 1);
            // The command line must arrive exactly as configured, with its quotes and arguments.
            QCOMPARE(h.s.t.starter.started[0].commandLine, path);
            QCOMPARE(h.s.t.starter.started[0].windowStyle, int(StyleNormal));
            QVERIFY(h.s.t.dialogs.shown.isEmpty());
        } else {
            QVERIFY(h.s.t.starter.started.isEmpty());
            QCOMPARE(h.s.t.dialogs.messages().size(), 1);
            QVERIFY2(h.s.t.dialogs.messages()[0].contains(message),
                     qPrintable(h.s.t.dialogs.messages()[0]));
        }
    }

    // 快速关机 runs the power-off command at once, without a question.
    void quickShutdown()
    {
        Hub h;
        h.button(u"Command12"_s)->click();
        QCOMPARE(h.s.t.starter.started.size(), 1);
        QCOMPARE(h.s.t.starter.started[0].commandLine, u"shutdown -s -t 0"_s);
        QCOMPARE(h.s.t.starter.started[0].windowStyle, int(StyleMinimised));
        QVERIFY(h.s.t.dialogs.shown.isEmpty());
    }

    // The configured time of day shuts down once, even when a tick comes late; none by default.
    void scheduledShutdown()
    {
        // Ticks are passed in by hand, so the result does not depend on the time of day. With no
        // time configured, neither of the first two starts anything.
        Hub h;
        h.hub->onShutdownTick(QTime(9, 5, 2));
        h.hub->onShutdownTick(QTime(9, 5, 4));
        QVERIFY(h.s.t.starter.started.isEmpty());

        // The time is written without leading zeros and must still be understood as 09:05:03.
        h.s.t.ctx->config.setText(ConfigText::ShutdownTime, u"9:5:3"_s);
        h.hub->onShutdownTick(QTime(9, 5, 2));
        QVERIFY(h.s.t.starter.started.isEmpty());
        // No tick hits 9:5:3 itself: the previous one was at 9:5:2 and this one is at 9:5:5, so
        // the time was passed between them and the shutdown is due.
        h.hub->onShutdownTick(QTime(9, 5, 5));
        QCOMPARE(h.s.t.starter.started.size(), 1);
        QCOMPARE(h.s.t.starter.started[0].commandLine, u"shutdown -s -t 0"_s);
        // The next tick is also past the time but must not start a second shutdown.
        h.hub->onShutdownTick(QTime(9, 5, 6));
        QCOMPARE(h.s.t.starter.started.size(), 1);
    }

    // The hub and the office login window open maximised, as their forms say, whatever place
    // the remembered state holds; only their screen is remembered, and the page lies below the
    // bar.
    void maximisedFormsStayMaximised_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stored"); // the window's remembered values, "key=value;..."
        QTest::newRow("hub, a normal place remembered")
            << WindowName::Hub << "maximised=false;rect=10,20,400,300;screen=SCREEN";
        QTest::newRow("office login, a normal place remembered")
            << WindowName::OfficeLogin << "maximised=false;rect=10,20,400,300;screen=SCREEN";
        // An empty text splits into no pairs, so no window value is written.
        QTest::newRow("hub, nothing remembered") << WindowName::Hub << "";
        QTest::newRow("hub, a screen that is gone")
            << WindowName::Hub << "maximised=false;rect=10,20,400,300;screen=unplugged";
    }
    // Writes the remembered values, then opens and closes the window twice: the first run starts
    // from the row's values, the second from what the first close saved.
    void maximisedFormsStayMaximised()
    {
        QFETCH(QString, window);
        QFETCH(QString, stored);
        QTemporaryDir config;
        const QString storeFile = StateStore::fileNameIn(config.path());
        {
            // The block ends the QSettings object, which writes its values to the file before the
            // store opens it.
            QSettings file(storeFile, QSettings::IniFormat);
            for (const QString &pair : stored.split(u';', Qt::SkipEmptyParts)) {
                // Cuts at the first equals sign: "rect=10,20,400,300" gives the key rect and the
                // value 10,20,400,300.
                const qsizetype eq = pair.indexOf(u'=');
                file.setValue(u"windows/"_s + window + u'/' + pair.left(eq),
                              pair.mid(eq + 1).replace(u"SCREEN"_s,
                                                       QGuiApplication::primaryScreen()->name()));
            }
        }
        PageSite s;
        s.t.ctx->config.setText(ConfigText::SiteName, s.server.host());
        // Must come before the first show, so that the window finds its remembered values.
        s.t.ctx->store.open(storeFile);
        for (int run = 0; run < 2; ++run) {
            auto *w = qobject_cast<PageWindow *>(s.t.ctx->windows.show(window));
            QVERIFY(w);
            QTRY_VERIFY(w->isMaximized());
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QTRY_COMPARE(w->frameGeometry().size(), screen.size());
            auto *bar = w->findChild<QFrame *>(u"Frame1"_s);
            QVERIFY(bar);
            // For example, a bar 33 high in an 800 by 600 window puts the browser at 0,33 with a
            // size of 800 by 567.
            QTRY_COMPARE(w->browser()->place(),
                         QRect(0, bar->height(), w->width(), w->height() - bar->height()));
            QCOMPARE(bar->width(), w->width());
            // Closed maximised, it remembers its screen and no normal place.
            w->close();
            // Delivers the pending deletion now, since the loop does not return to the event loop.
            // The window must be gone for the next run to build a new one; w is not valid after
            // this.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!s.t.ctx->windows.find(window));
            // Brings the values to disk, where the separate QSettings object below reads them.
            s.t.ctx->store.sync();
            QSettings file(storeFile, QSettings::IniFormat);
            QCOMPARE(file.value(u"windows/"_s + window + u"/maximised"_s).toString(), u"true"_s);
            QCOMPARE(file.value(u"windows/"_s + window + u"/screen"_s).toString(),
                     QGuiApplication::primaryScreen()->name());
        }
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // Maximised, the bar and the browser fill the window; restored, they stay where they were.
    void resizeLayout()
    {
        Hub h;
        QTRY_VERIFY(h.hub->isMaximized());
        const int bar = twips(495);
        BrowserControl *b = h.hub->browser();
        QTRY_COMPARE(b->place(), QRect(0, bar, h.hub->width(), h.hub->height() - bar));
        // Kept for comparison after the window is restored.
        const QRect maximised = b->place();
        auto *frame = h.hub->findChild<QFrame *>(u"Frame1"_s);
        QCOMPARE(frame->width(), h.hub->width());
        h.hub->showNormal();
        QTRY_VERIFY(!h.hub->isMaximized());
        h.hub->resize(400, 300);
        // Waits until the new size has arrived; only then does an unchanged layout prove that the
        // resize was ignored.
        QTRY_COMPARE(h.hub->size(), QSize(400, 300));
        QCOMPARE(b->place(), maximised);
        QCOMPARE(frame->width(), maximised.width());
    }
};

SITE_BROWSER_TEST_MAIN(TestHubWindow)
#include "tst_hubwindow.moc"
