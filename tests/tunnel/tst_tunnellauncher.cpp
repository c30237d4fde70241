// The launcher with a real child process: a stand-in tunnel client script from the test data,
// copied to the drive-C folder where the client expects frpc.

#include "platform/DriveC.h"
#include "platform/ProgramStarter.h"
#include "support/Fixtures.h"
#include "tunnel/TunnelLauncherWindow.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

const QString kClientLine = u"cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini"_s;

// The real starter, counting the watched starts it is asked for.
class CountingStarter : public SystemProgramStarter
{
public:
    using SystemProgramStarter::SystemProgramStarter;
    void startWatched(const QString &commandLine, WatchedProcess &process,
                      const QString &logFile) override
    {
        ++watchedStarts;
        SystemProgramStarter::startWatched(commandLine, process, logFile);
    }
    int watchedStarts = 0;
};

} // namespace

class TestTunnelLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plansTheClientWithoutATerminal();
    void showsRunningOutputAndExitStatus();
    void missingClientIsReportedAndWindowOpens();
    void reopeningShowsAnExitedClientWithoutStartingIt();
    void boundsTheShownOutput_data();
    void boundsTheShownOutput();
    void keepsTheLogBounded();

private:
    QString drivePath(const QString &name) const { return m_drive.filePath(name); }
    void touch(const QString &name, const QByteArray &bytes = {});
    TunnelLauncherWindow *open();
    QString status(QWidget *w) { return w->findChild<QLabel *>(u"ClientStatus"_s)->text(); }
    QString log(QWidget *w)
    {
        return w->findChild<QPlainTextEdit *>(u"ClientLog"_s)->toPlainText();
    }
    int starts() const { return int(readFile(m_drive.filePath(u"starts"_s)).count("start\n")); }

    QTemporaryDir m_drive;
    ScriptedDialogs m_dialogs;
    MemoryStore m_secrets;
    std::unique_ptr<CountingStarter> m_starter;
    std::unique_ptr<AppContext> m_ctx;
};

void TestTunnelLauncher::init()
{
    if (DriveC::isWindows()) QSKIP("Windows runs the client in its own console window");
    QVERIFY(m_drive.isValid());
    m_dialogs.clear();
    const QString client = drivePath(u"frpc"_s);
    QFile::remove(client);
    QVERIFY(QFile::copy(qEnvironmentVariable("SITE_TESTDATA") + u"/frpc-stand-in.sh"_s, client));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner));
    m_starter = std::make_unique<CountingStarter>(DriveC(m_drive.path()));
    m_ctx = std::make_unique<AppContext>(ClientConfig(), DriveC(m_drive.path()), m_dialogs,
                                         *m_starter, m_secrets);
    AppContext &ctx = *m_ctx;
    ctx.windows.add(WindowName::TunnelLauncher, [&ctx] { return new TunnelLauncherWindow(ctx); });
}

void TestTunnelLauncher::cleanup()
{
    for (const QString &name :
         {u"hold"_s, u"flood"_s, u"chatter"_s, u"starts"_s, u"frpc.log"_s, u"frpc.log.1"_s})
        QFile::remove(drivePath(name));
    if (m_ctx) QTRY_VERIFY(!m_ctx->tunnelClient.isRunning());
    m_ctx.reset();
}

void TestTunnelLauncher::touch(const QString &name, const QByteArray &bytes)
{
    QFile f(drivePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TunnelLauncherWindow *TestTunnelLauncher::open()
{
    return qobject_cast<TunnelLauncherWindow *>(m_ctx->windows.show(WindowName::TunnelLauncher));
}

void TestTunnelLauncher::plansTheClientWithoutATerminal()
{
    const DriveC drive(m_drive.path());
    const StartPlan plan = planWatched(kClientLine, drive);
    QCOMPARE(plan.program, drivePath(u"frpc"_s));
    QCOMPARE(plan.arguments, QStringList({u"-c"_s, drivePath(u"frpc.ini"_s)}));
    QCOMPARE(TunnelLauncherWindow::kClientCommandLine, kClientLine);
}

void TestTunnelLauncher::showsRunningOutputAndExitStatus()
{
    touch(u"hold"_s);
    touch(u"exit-code"_s, "3\n");
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QCOMPARE(m_starter->watchedStarts, 1);
    QVERIFY(m_ctx->tunnelClient.isRunning());
    QVERIFY(status(w).contains(u"运行中"_s));
    QTRY_VERIFY(log(w).endsWith(u"line 120\nlast words on stderr"_s));
    // Only the last lines are kept, oldest first; the box is for reading only.
    const QStringList lines = log(w).split(u'\n');
    QCOMPARE(lines.size(), WatchedProcess::kKeptLines);
    QCOMPARE(lines.first(), u"line 22"_s);
    QVERIFY(w->findChild<QPlainTextEdit *>(u"ClientLog"_s)->isReadOnly());

    // No second copy while one runs.
    w->findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(m_starter->watchedStarts, 1);
    QCOMPARE(starts(), 1);

    // Closing the launcher leaves the client running; the next launcher shows it and starts
    // nothing.
    w->close();
    QTRY_VERIFY(!m_ctx->windows.find(WindowName::TunnelLauncher));
    QVERIFY(m_ctx->tunnelClient.isRunning());
    w = open();
    QVERIFY(status(w).contains(u"运行中"_s));
    QVERIFY(log(w).endsWith(u"last words on stderr"_s));
    QCOMPARE(m_starter->watchedStarts, 1);

    // The client ends: stopped, with its exit status and its last lines.
    QFile::remove(drivePath(u"hold"_s));
    QTRY_VERIFY(!m_ctx->tunnelClient.isRunning());
    QTRY_COMPARE(status(w), u"隧道客户端：已停止，退出码 3"_s);
    QVERIFY(log(w).endsWith(u"last words on stderr"_s));

    // Once stopped, the button starts it again, with fresh output.
    touch(u"exit-code"_s, "0\n");
    w->findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(m_starter->watchedStarts, 2);
    QTRY_COMPARE(status(w), u"隧道客户端：已停止，退出码 0"_s);
    QCOMPARE(starts(), 2);
    QVERIFY(log(w).startsWith(u"line 22"_s));
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestTunnelLauncher::missingClientIsReportedAndWindowOpens()
{
    QVERIFY(QFile::remove(drivePath(u"frpc"_s)));
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(m_dialogs.messages().size(), 1);
    QVERIFY(m_dialogs.messages().first().contains(drivePath(u"frpc"_s)));
    QCOMPARE(status(w), u"隧道客户端：没有运行"_s);
}

void TestTunnelLauncher::reopeningShowsAnExitedClientWithoutStartingIt()
{
    touch(u"exit-code"_s, "5\n");
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QTRY_COMPARE(status(w), u"隧道客户端：已停止，退出码 5"_s);
    w->close();
    QTRY_VERIFY(!m_ctx->windows.find(WindowName::TunnelLauncher));

    // The exited client is shown as it ended; nothing starts it behind the user's back and its
    // log gets no second run appended.
    w = open();
    QVERIFY(w);
    QCOMPARE(status(w), u"隧道客户端：已停止，退出码 5"_s);
    QVERIFY(log(w).endsWith(u"last words on stderr"_s));
    QCOMPARE(m_starter->watchedStarts, 1);
    QCOMPARE(starts(), 1);
    QCOMPARE(int(readFile(drivePath(u"frpc.log"_s)).count("stand-in tunnel client")), 1);

    // The button still starts it.
    w->findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(m_starter->watchedStarts, 2);
    QTRY_COMPARE(starts(), 2);
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestTunnelLauncher::boundsTheShownOutput_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("bytes");
    // 24 MB in one line; 24 MB in lines of 1000 characters.
    QTest::newRow("one long line") << u"flood"_s << QByteArray("24000000\n");
    QTest::newRow("long lines") << u"chatter"_s << QByteArray("24000000\n");
}

void TestTunnelLauncher::boundsTheShownOutput()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, bytes);
    touch(mode, bytes);
    touch(u"exit-code"_s, "0\n");
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(status(w).contains(u"已停止"_s), 30000);
    // The newest lines are there; the tail is bounded in lines, in characters and per line.
    const QStringList lines = log(w).split(u'\n');
    QCOMPARE(lines.last(), u"last words on stderr"_s);
    QVERIFY(lines.size() >= 2);
    // The long line shows its start and ends with a mark that it was cut.
    const QString longLine = lines.at(lines.size() - 2);
    if (mode == u"flood"_s)
        QVERIFY(longLine.contains(u"xxxx"_s) && longLine.endsWith(QChar(0x2026)));
    else
        QCOMPARE(longLine, QString(999, u'0'));
    QVERIFY(lines.size() <= WatchedProcess::kKeptLines);
    QVERIFY2(log(w).size() <= WatchedProcess::kKeptChars,
             qPrintable(QString::number(log(w).size())));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= WatchedProcess::kLineChars + 1, qPrintable(line.left(40)));
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.messages().join(u'|')));
}

void TestTunnelLauncher::keepsTheLogBounded()
{
    // An old log bigger than the limit is set aside before the next run appends to it.
    touch(u"frpc.log"_s, QByteArray(WatchedProcess::kLogBytes + 10, 'o'));
    touch(u"chatter"_s, "24000000\n");
    touch(u"exit-code"_s, "0\n");
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(status(w).contains(u"已停止"_s), 30000);
    const QByteArray current = readFile(drivePath(u"frpc.log"_s));
    const QByteArray old = readFile(drivePath(u"frpc.log.1"_s));
    QVERIFY2(current.size() <= WatchedProcess::kLogBytes,
             qPrintable(QString::number(current.size())));
    QVERIFY2(old.size() <= WatchedProcess::kLogBytes, qPrintable(QString::number(old.size())));
    QVERIFY(!old.isEmpty());
    // One old file only, and the run's last words are kept.
    QVERIFY(!QFile::exists(drivePath(u"frpc.log.2"_s)));
    QVERIFY((old + current).endsWith("\nlast words on stderr\n"));
    QVERIFY(!(old + current).contains("oooo"));
}

QTEST_MAIN(TestTunnelLauncher)
#include "tst_tunnellauncher.moc"
