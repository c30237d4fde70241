/*
 * Works the tunnel settings window and the launcher window through their own controls, with
 * scripted dialog answers and a starter that records command lines. init() builds a new
 * TestContext before each test and registers a factory for both windows, so a window comes into
 * being when a test calls windows.show(). Whatever a window is to find on the drive, or in the
 * config texts, has to be put there before that call, and a dialog answer has to be queued before
 * the click that asks for it. Results are read back from the ini file, the dialogs and the
 * starter, all held by that context.
 */
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "support/Fixtures.h"
#include "tunnel/TunnelConfigWindow.h"
#include "tunnel/TunnelLauncherWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

// Lets the answer type travel through a Qt Test data column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(site::Dialogs::Answer)

namespace {

using Edits = QList<QPair<QString, QString>>; // box objectName, text

// The expected bytes are exact: CRLF line ends, one space before some equals signs and two before
// others. The section numbers step by three because they equal the index of the group's first
// forwarding box, so [ssh6] covers boxes 6, 7 and 8.
const QByteArray kDefaultFile = "[common]\r\n"
                                "server_addr =127.0.0.1\r\n"
                                "server_port  =7000\r\n"
                                "token =12345678\r\n"
                                "[ssh0]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =801\r\nremote_port  =801\r\n"
                                "[ssh3]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =907\r\nremote_port  =907\r\n"
                                "[ssh6]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =1433\r\nremote_port  =1433\r\n"
                                "[ssh9]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =802\r\nremote_port  =802\r\n"
                                "[ssh12]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =3389\r\nremote_port  =3390\r\n"
                                "[ssh15]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1\r\n"
                                "local_port  =803\r\nremote_port  =803\r\n";

// Compared as a plain string, so the three spaces after -c count.
const QString kClientLine = u"cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini"_s;

// Replaces what the file held. The folder must exist already, since QFile does not create one.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // The destructor closes the file, so the bytes are written out by the time the caller opens a
    // window on it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fails every start, as a missing shell would.
class FailingStarter : public ProgramStarter
{
public:
    // Both ways of starting throw the same text, so the test sees it whichever one the launcher
    // takes.
    void start(const QString &, int) override { throw Failure(u"no shell"_s); }
    void startWatched(const QString &, WatchedProcess &, const QString &) override
    {
        throw Failure(u"no shell"_s);
    }
};

} // namespace

class TestTunnelWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after a failed test as well, so windows and queued answers do not carry over into the
    // next one.
    void cleanup() { m_tc.reset(); }

    void configWindowLayout();
    void launcherLayout();
    void savedBytes_data();
    void savedBytes();
    void saveWritesNothing_data();
    void saveWritesNothing();
    void reopenShowsSavedValues();
    void shortFileFillsWhatItCan();
    void unwritableFile();
    void initialise_data();
    void initialise();
    void launcherCommandLines();
    void launcherInitialiseThenSettings();
    void launcherOpensWhenClientCannotStart();

private:
    // Goes through the context's drive mapping, so tests and windows mean the same real file.
    // Needs a live m_tc.
    QString iniPath() const { return m_tc->ctx->drive.path(u"c:\\frpc.ini"_s); }
    TunnelConfigWindow *openConfig();
    // The search goes down through nested widgets, so boxes inside a frame are found from the
    // window. The warning names a missing control before the caller uses the null result.
    template <typename T> T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        if (!c) qWarning("no control %s", qPrintable(name));
        return c;
    }

    std::unique_ptr<TestContext> m_tc;
};

void TestTunnelWindows::init()
{
    m_tc = std::make_unique<TestContext>();
    // The factories below keep this reference, so they are good for as long as m_tc holds the
    // context.
    AppContext &ctx = *m_tc->ctx;
    // This name comes back as the host in the address that launcherCommandLines() expects.
    ctx.config.setText(ConfigText::SiteName, u"site.test"_s);
    ctx.windows.add(WindowName::TunnelConfig, [&ctx] { return new TunnelConfigWindow(ctx); });
    ctx.windows.add(WindowName::TunnelLauncher, [&ctx] { return new TunnelLauncherWindow(ctx); });
}

// The cast gives null when the window shown is of another type, which is what the callers'
// QVERIFY(w) catches.
TunnelConfigWindow *TestTunnelWindows::openConfig()
{
    return qobject_cast<TunnelConfigWindow *>(m_tc->ctx->windows.show(WindowName::TunnelConfig));
}

void TestTunnelWindows::configWindowLayout()
{
    TunnelConfigWindow *w = openConfig();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Form1"_s);
    // A twip is 1/1440 inch, so at 96 dpi, with 15 twips to a pixel, this is 1270 by 513 pixels.
    QCOMPARE(w->size(), QSize(twips(19050), twips(7695)));
    QCOMPARE(child<QLineEdit>(w, u"Text3"_s)->echoMode(), QLineEdit::Password);
    for (int g = 1; g <= 6; ++g)
        QCOMPARE(child<QGroupBox>(w, u"Frame%1"_s.arg(g))->title(), u"Frame%1"_s.arg(g));
    auto *frame7 = child<QGroupBox>(w, u"Frame7"_s);
    QCOMPARE(frame7->title(), u"说明"_s);
    QCOMPARE(
        child<QLabel>(frame7, u"Label4"_s)->text(),
        u"frpc.exe 和 本软件 两个就可以了 放在C盘c:目录就可以 第一次使用需要先初始化，然后在设置"
        u"保存 最后把此文件放在windows启动项"_s);
    // Looking below frame7 rather than w also proves that the button sits inside that frame.
    QCOMPARE(child<QPushButton>(frame7, u"Command2"_s)->text(), u"初始化"_s);
    QCOMPARE(child<QPushButton>(w, u"Command1"_s)->text(), u"保存"_s);
    // Text5(1) stands on the form at Frame1's place; its neighbours are inside the frame.
    auto *frame1 = child<QGroupBox>(w, u"Frame1"_s);
    QCOMPARE(w->forwardingBox(1)->parentWidget(), w);
    QCOMPARE(w->forwardingBox(0)->parentWidget(), frame1);
    // geometry() is relative to the parent, so the test means something only while both widgets
    // are direct children of the form.
    QVERIFY(frame1->geometry().contains(w->forwardingBox(1)->geometry()));
    // Boxes 2 and 5 are the remote ports of groups 1 and 2, yet their names differ. A refusal
    // message quotes the name, as the last row of saveWritesNothing_data() expects.
    QCOMPARE(w->forwardingBox(2)->accessibleName(), u"远程端口remote_port"_s);
    QCOMPARE(w->forwardingBox(5)->accessibleName(), u"remote_port"_s);
}

void TestTunnelWindows::launcherLayout()
{
    // Set before the window is shown, because the title is compared straight afterwards.
    m_tc->ctx->config.setText(ConfigText::LauncherBanner, u"Banner text"_s);
    SiteWindow *w = m_tc->ctx->windows.show(WindowName::TunnelLauncher);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Banner text"_s);
    QCOMPARE(w->size(), QSize(twips(6300), twips(5085)));
    // Centred, give or take the window frame.
    const QPoint offCentre = w->geometry().center() - w->screen()->availableGeometry().center();
    // The two distances are added: an offset of 3 and -5 gives 8 and passes, 5 and 4 gives 9 and
    // fails.
    QVERIFY2(offCentre.manhattanLength() <= 8,
             qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));
    // The order matters: entry i belongs to the button named Command(i + 1).
    const QStringList captions = {u"启动客户端cmd"_s, u"官方网站"_s, u"设置"_s, u"初始化"_s};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(child<QPushButton>(w, u"Command%1"_s.arg(i + 1))->text(), captions.at(i));
    // The Windows shell name of the Startup folder shared by all users.
    QCOMPARE(child<QLineEdit>(w, u"Text1"_s)->text(), u"shell:Common Startup"_s);
    QVERIFY(!child<QLabel>(w, u"Picture1"_s)->pixmap().isNull());
}

void TestTunnelWindows::savedBytes_data()
{
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QByteArray>("bytes");

    // No file exists and nothing is typed, so the bytes come from the window's own defaults.
    QTest::newRow("defaults") << Edits{} << kDefaultFile;
    // replace() changes every match, so each pattern must occur once. The local address stands in
    // all six groups, which is why its pattern starts at the [ssh12] header.
    QByteArray edited = kDefaultFile;
    edited.replace("server_addr =127.0.0.1", "server_addr =203.0.113.7")
        .replace("token =12345678", "token =")
        .replace("local_port  =1433", "local_port  =")
        .replace("remote_port  =803", "remote_port  =6803")
        .replace("[ssh12]\r\ntype = tcp\r\nlocal_ip  =127.0.0.1",
                 "[ssh12]\r\ntype = tcp\r\nlocal_ip  =192.168.1.5");
    // A forwarding index is three times the group, counted from 0, plus 0 for the local address, 1
    // for the local port or 2 for the remote port. Text5(7) is 2 * 3 + 1, the local port of
    // [ssh6]; Text5(17) is 5 * 3 + 2, the remote port of [ssh15]. An emptied port or token is
    // saved as a key with no value.
    QTest::newRow("edited, trimmed, emptied") << Edits{{u"Text1"_s, u"  203.0.113.7 "_s},
                                                       {u"Text3"_s, u"   "_s},
                                                       {u"Text5(7)"_s, QString()},
                                                       {u"Text5(12)"_s, u" 192.168.1.5"_s},
                                                       {u"Text5(17)"_s, u"6803  "_s}}
                                              << edited;
}

void TestTunnelWindows::savedBytes()
{
    QFETCH(Edits, edits);
    QFETCH(QByteArray, bytes);

    TunnelConfigWindow *w = openConfig();
    for (const auto &[name, text] : edits)
        child<QLineEdit>(w, name)->setText(text);
    // click() runs the save before it returns, so the answer has to be waiting by now.
    m_tc->dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
    child<QPushButton>(w, u"Command1"_s)->click();

    // The question and the closing message; messages() below lists the second without the first.
    QCOMPARE(m_tc->dialogs.shown.size(), 2);
    QCOMPARE(m_tc->dialogs.shown.at(0).kind, u"question"_s);
    QCOMPARE(m_tc->dialogs.shown.at(0).text, u"是确认保存？"_s);
    QCOMPARE(m_tc->dialogs.shown.at(0).title, u"请选择"_s);
    QCOMPARE(m_tc->dialogs.messages(), QStringList{u"成功！！！"_s});
    QCOMPARE(readFile(iniPath()), bytes);
}

void TestTunnelWindows::saveWritesNothing_data()
{
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a part of the one message shown, or none

    const auto ok = Dialogs::Answer::Ok;
    // The address itself is acceptable here, so the answer alone must stop the save.
    QTest::newRow("cancel") << Dialogs::Answer::Cancel << u"Text1"_s << u"10.0.0.1"_s << QString();
    QTest::newRow("blank address") << ok << u"Text1"_s << u"   "_s << u"服务器 ip 内容不能为空!!"_s;
    // 0xD800 is half of a surrogate pair and has no valid encoding alone, so it could not be read
    // back as typed.
    QTest::newRow("lone surrogate in the token")
        << ok << u"Text3"_s << u"a"_s + QChar(0xD800) << u"“token”含有不能原样写入"_s;
    // The value repeats the text of one of the file's own keys. Box 9 is 3 * 3 + 0, the local
    // address of the fourth group, hence Frame4.
    QTest::newRow("key text in a local address")
        << ok << u"Text5(9)"_s << u"remote_port  =1"_s << u"“Frame4 local_ip”"_s;
    QTest::newRow("server port out of range")
        << ok << u"Text2"_s << u"70000"_s << u"“server_port”须为 1 到 65535"_s;
    QTest::newRow("local port of group 3 not a number")
        << ok << u"Text5(7)"_s << u"14x33"_s << u"“Frame3 local_port”"_s;
    // Zero lies just under the allowed range of 1 to 65535.
    QTest::newRow("remote port of group 1 zero")
        << ok << u"Text5(2)"_s << u"0"_s << u"“Frame1 远程端口remote_port”"_s;
}

void TestTunnelWindows::saveWritesNothing()
{
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const QByteArray old = "[common]\r\nold\r\n";
    QVERIFY(QDir().mkpath(m_tc->driveC()));
    writeFile(iniPath(), old);
    TunnelConfigWindow *w = openConfig();
    // Opening on a file without values can bring up a message of its own, as in
    // shortFileFillsWhatItCan(). It is dropped here so that the count below covers the save alone.
    m_tc->dialogs.clear();
    child<QLineEdit>(w, box)->setText(text);
    m_tc->dialogs.questionAnswers.enqueue(answer);
    child<QPushButton>(w, u"Command1"_s)->click();

    const QStringList shown = m_tc->dialogs.messages();
    // An empty expectation marks the cancelled save, which must end without a message.
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(message), qPrintable(shown.first()));
    }
    // A refused save must leave the earlier file byte for byte as it was.
    QCOMPARE(readFile(iniPath()), old);
    QVERIFY(w->isVisible());
}

void TestTunnelWindows::reopenShowsSavedValues()
{
    TunnelConfigWindow *w = openConfig();
    FrpcValues saved;
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        // A different number in each box shows up any two that get swapped, and the numbers stay
        // within the port range.
        saved[i] = i == FrpcValues::kServerAddr ? u"relay.test"_s : QString::number(1000 + i);
        w->box(i)->setText(saved[i]);
    }
    // An empty token that was saved must come back empty; the default returns only when the token
    // line is missing.
    saved[FrpcValues::kToken] = QString();
    w->box(FrpcValues::kToken)->clear();
    m_tc->dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
    w->onSaveClicked();
    w->close();
    // The window goes away later, through the event loop. Without this wait show() could hand back
    // the old window, and nothing would be read from the file.
    QTRY_VERIFY(!m_tc->ctx->windows.find(WindowName::TunnelConfig));

    w = openConfig();
    QVERIFY(w);
    QCOMPARE(w->values(), saved);
}

void TestTunnelWindows::shortFileFillsWhatItCan()
{
    QVERIFY(QDir().mkpath(m_tc->driveC()));
    // Plain LF line ends, unlike the CRLF of a saved file, must be read too.
    writeFile(iniPath(), "[common]\nserver_addr =relay.test\nserver_port  =7100\n");
    TunnelConfigWindow *w = openConfig();
    QVERIFY(w);
    QCOMPARE(w->box(FrpcValues::kServerAddr)->text(), u"relay.test"_s);
    QCOMPARE(w->box(FrpcValues::kServerPort)->text(), u"7100"_s);
    // No token line: the box keeps its default instead of a neighbour's value.
    QCOMPARE(w->box(FrpcValues::kToken)->text(), m_tc->ctx->text(ConfigText::TunnelTokenPlaceholder));
    // The first and last forwarding boxes stand for all 18, which keep their defaults.
    QCOMPARE(w->forwardingBox(0)->text(), u"127.0.0.1"_s);
    QCOMPARE(w->forwardingBox(17)->text(), u"803"_s);
    const QStringList shown = m_tc->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    // 21 is the address, port and token plus six groups of three. Two were read, so the list of
    // missing lines begins with the token and goes on with the first section.
    QVERIFY2(shown.first().contains(u"读出 2 个值，应有 21 个"_s) &&
                 shown.first().contains(u"缺少的行：token =、[ssh0]"_s),
             qPrintable(shown.first()));
}

void TestTunnelWindows::unwritableFile()
{
    // A folder in the file's place cannot be replaced by a file.
    QVERIFY(QDir().mkpath(iniPath()));
    TunnelConfigWindow *w = openConfig();
    QVERIFY(w);
    // Box 4 is the local port of the second group; its default shows that the window opened
    // without values from the path.
    QCOMPARE(w->forwardingBox(4)->text(), u"907"_s);
    m_tc->dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
    child<QPushButton>(w, u"Command1"_s)->click();
    const QStringList shown = m_tc->dialogs.messages();
    // Nothing was cleared since the window opened, so opening it on the folder must have shown no
    // message.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(u"无法写入"_s), qPrintable(shown.first()));
    QVERIFY(QFileInfo(iniPath()).isDir());
    QVERIFY(w->isVisible());
}

void TestTunnelWindows::initialise_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fileThere");

    // Both windows have an initialise button, and a file that is already gone counts as success.
    QTest::newRow("sz, file there") << WindowName::TunnelConfig << u"Command2"_s << true;
    QTest::newRow("sz, no file") << WindowName::TunnelConfig << u"Command2"_s << false;
    QTest::newRow("frpc, file there") << WindowName::TunnelLauncher << u"Command4"_s << true;
    QTest::newRow("frpc, no file") << WindowName::TunnelLauncher << u"Command4"_s << false;
}

void TestTunnelWindows::initialise()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, fileThere);

    QVERIFY(QDir().mkpath(m_tc->driveC()));
    if (fileThere) writeFile(iniPath(), kDefaultFile);
    SiteWindow *w = m_tc->ctx->windows.show(window);
    QVERIFY(w);
    auto *config = qobject_cast<TunnelConfigWindow *>(w);
    // Typed text that differs from the default, to show whether initialising touches the open
    // boxes.
    if (config) config->box(FrpcValues::kServerAddr)->setText(u"kept.test"_s);
    m_tc->dialogs.clear();
    child<QPushButton>(w, button)->click();

    // Initialising removes the file and writes no defaults in its place.
    QVERIFY(!QFileInfo::exists(iniPath()));
    QCOMPARE(m_tc->dialogs.messages(), QStringList{u"初始化成功!!!"_s});
    // The launcher rows leave config null and skip this check.
    if (config) QCOMPARE(config->box(FrpcValues::kServerAddr)->text(), u"kept.test"_s);
}

void TestTunnelWindows::launcherCommandLines()
{
    SiteWindow *w = m_tc->ctx->windows.show(WindowName::TunnelLauncher);
    QVERIFY(w);
    // Showing the launcher starts the client by itself, with no click.
    QCOMPARE(m_tc->starter.started.size(), 1);
    QCOMPARE(m_tc->starter.started.at(0).commandLine, kClientLine);
    QCOMPARE(m_tc->starter.started.at(0).windowStyle, int(StyleDefault));

    // Showing it again while open starts nothing; the button starts a second client.
    m_tc->ctx->windows.show(WindowName::TunnelLauncher);
    QCOMPARE(m_tc->starter.started.size(), 1);
    child<QPushButton>(w, u"Command1"_s)->click();
    child<QPushButton>(w, u"Command2"_s)->click();
    // One start from opening, one from Command1 and one from Command2.
    QCOMPARE(m_tc->starter.started.size(), 3);
    QCOMPARE(m_tc->starter.started.at(1).commandLine, kClientLine);
    QCOMPARE(m_tc->starter.started.at(1).windowStyle, int(StyleDefault));
    QCOMPARE(m_tc->starter.started.at(2).commandLine, u"explorer.exe http://site.test/"_s);
    QCOMPARE(m_tc->starter.started.at(2).windowStyle, int(StyleMinimised));
    QVERIFY(m_tc->dialogs.shown.isEmpty());
}

void TestTunnelWindows::launcherInitialiseThenSettings()
{
    QVERIFY(QDir().mkpath(m_tc->driveC()));
    // replace() edits this copy in place and returns it, so the shared constant stays as it is.
    QByteArray saved = kDefaultFile;
    writeFile(iniPath(), saved.replace("server_addr =127.0.0.1", "server_addr =relay.test"));
    SiteWindow *w = m_tc->ctx->windows.show(WindowName::TunnelLauncher);
    // The order is the point: the file is removed before the settings window first opens, so that
    // window has nothing but defaults to show. The other way round it would have read relay.test.
    child<QPushButton>(w, u"Command4"_s)->click();
    child<QPushButton>(w, u"Command3"_s)->click();

    auto *config =
        qobject_cast<TunnelConfigWindow *>(m_tc->ctx->windows.find(WindowName::TunnelConfig));
    QVERIFY(config);
    QVERIFY(config->isVisible());
    QCOMPARE(config->box(FrpcValues::kServerAddr)->text(), u"127.0.0.1"_s);
}

void TestTunnelWindows::launcherOpensWhenClientCannotStart()
{
    ScriptedDialogs dialogs;
    FailingStarter starter;
    MemoryStore secrets;
    QTemporaryDir drive;
    // Built by hand because TestContext brings its own starter. Declared after the objects it is
    // given, so it is destroyed before them.
    AppContext ctx(ClientConfig(), DriveC(drive.path()), dialogs, starter, secrets);
    ctx.windows.add(WindowName::TunnelLauncher, [&ctx] { return new TunnelLauncherWindow(ctx); });

    SiteWindow *w = ctx.windows.show(WindowName::TunnelLauncher);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages().first().contains(u"no shell"_s));
    // Closes the windows while the context they refer to is still alive.
    ctx.windows.closeAll();
}

// Creates the QApplication that widgets need. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTunnelWindows)
#include "tst_tunnelwindows.moc"
