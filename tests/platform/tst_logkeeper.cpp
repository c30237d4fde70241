// The log of a watched child once its watcher is gone (the client has exited): a keeper, the
// client's own program run with --keep-log and --while-pid, keeps it bounded for as long as that
// child runs and then ends by itself. The child is the stand-in tunnel client from the test data.

#include "platform/DriveC.h"
#include "platform/WatchedProcess.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utility>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#endif

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

constexpr int kWaves = 4; // of 1.5 MB each: several times the log's bound

QString clientProgram()
{
    return qEnvironmentVariable("SITE_BUILD") + u"/siteclient"_s;
}

// Whether pid is a process that has not ended (a zombie has).
bool alive(qint64 pid)
{
    const QByteArray stat = readFile(u"/proc/%1/stat"_s.arg(pid));
    const qsizetype paren = stat.lastIndexOf(')');
    return paren > 0 && stat.size() > paren + 2 && stat.at(paren + 2) != 'Z';
}

// The keepers running for this log, found by their command lines.
QList<qint64> keepersOf(const QString &log)
{
    QList<qint64> pids;
    const QByteArray wanted = "--keep-log\0"_ba + QFile::encodeName(log) + '\0';
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && readFile(u"/proc/%1/cmdline"_s.arg(pid)).contains(wanted) && alive(pid))
            pids << pid;
    }
    return pids;
}

} // namespace

class TestLogKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsTheLogBoundedAfterTheWatcherIsGone();
    void nothingIsStartedWithoutAKeeperProgram();
    void keeperOfAnEndedProcessEndsAtOnce();

private:
    QString path(const QString &name) const { return m_drive.filePath(name); }
    QString logFile() const { return path(u"frpc.log"_s); }
    void touch(const QString &name, const QByteArray &bytes = {});
    int wavesDone() const { return int(readFile(path(u"waves-done"_s)).count("wave ")); }
    // Starts the stand-in, watched, and returns its watcher.
    std::unique_ptr<WatchedProcess> startStandIn(const QString &keeper);

    QTemporaryDir m_drive;
    // The process objects a watcher leaves behind with its running child: each goes once its
    // child has ended.
    QList<QPointer<QProcess>> m_leftBehind;
};

void TestLogKeeper::init()
{
    if (DriveC::isWindows()) QSKIP("Windows runs the tunnel client in its own console window");
    QVERIFY(m_drive.isValid());
    QVERIFY2(QFile::exists(clientProgram()), qPrintable(clientProgram()));
    const QString client = path(u"frpc"_s);
    QFile::remove(client);
    QVERIFY(QFile::copy(qEnvironmentVariable("SITE_TESTDATA") + u"/frpc-stand-in.sh"_s, client));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner));
}

void TestLogKeeper::cleanup()
{
    // Whatever happened, every process this test started ends here: the stand-ins through the
    // process objects that still own them, the keepers by the log in their command lines.
    QFile::remove(path(u"hold"_s));
    const QList<QPointer<QProcess>> leftBehind = std::exchange(m_leftBehind, {});
    for (const QPointer<QProcess> &p : leftBehind)
        if (p) p->kill();
#ifndef Q_OS_WIN
    for (const qint64 pid : keepersOf(logFile()))
        ::kill(pid_t(pid), SIGKILL);
#endif
    for (const QString &name :
         {u"waves"_s, u"waves-done"_s, u"starts"_s, u"frpc.log"_s, u"frpc.log.1"_s, u"exit-code"_s})
        QFile::remove(path(name));
    QTRY_VERIFY(keepersOf(logFile()).isEmpty());
    for (const QPointer<QProcess> &p : leftBehind)
        QTRY_VERIFY(p.isNull());
}

void TestLogKeeper::touch(const QString &name, const QByteArray &bytes)
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

std::unique_ptr<WatchedProcess> TestLogKeeper::startStandIn(const QString &keeper)
{
    auto process = std::make_unique<WatchedProcess>();
    process->setLogKeeper(keeper);
    process->start(path(u"frpc"_s), {u"-c"_s, path(u"frpc.ini"_s)}, logFile());
    m_leftBehind << process->findChild<QProcess *>();
    return process;
}

void TestLogKeeper::keepsTheLogBoundedAfterTheWatcherIsGone()
{
    touch(u"hold"_s);
    touch(u"waves"_s, QByteArray::number(kWaves) + '\n');
    std::unique_ptr<WatchedProcess> process = startStandIn(clientProgram());
    QVERIFY(process->isRunning());
    const qint64 child = process->processId();

    // The watcher goes before the stand-in has printed its waves: from here on only a keeper
    // sets the log aside, and the stand-in prints each wave only after it has.
    process.reset();
    // Without a keeper the stand-in gives up after its first wave and ends.
    QTRY_VERIFY_WITH_TIMEOUT(wavesDone() == kWaves || !alive(child), 60000);
    QCOMPARE(wavesDone(), kWaves);
    // The keeper copies what the stand-in printed after the stand-in has counted its wave: the
    // last wave reaches the log a moment later.
    const QByteArray lastWave = "\nwave " + QByteArray::number(kWaves) + '\n';
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(logFile()).size() < WatchedProcess::kLogBytes &&
            (readFile(path(u"frpc.log.1"_s)) + readFile(logFile())).endsWith(lastWave),
        10000);

    // Far more was printed than is kept: the log and one older file, the newest output last.
    const QByteArray current = readFile(logFile());
    const QByteArray old = readFile(path(u"frpc.log.1"_s));
    QCOMPARE(old.size(), WatchedProcess::kLogBytes);
    QVERIFY2(current.size() < WatchedProcess::kLogBytes,
             qPrintable(QString::number(current.size())));
    QVERIFY(!QFile::exists(path(u"frpc.log.2"_s)));
    QVERIFY((old + current).endsWith("\nwave " + QByteArray::number(kWaves) + '\n'));
    QVERIFY(!(old + current).contains("last words on stderr"));

    // The keeper stays while the child runs and ends by itself once it has ended.
    QVERIFY(alive(child));
    const QList<qint64> keepers = keepersOf(logFile());
    QCOMPARE(keepers.size(), 1);
    QFile::remove(path(u"hold"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!alive(keepers.first()), 15000);
}

void TestLogKeeper::nothingIsStartedWithoutAKeeperProgram()
{
    touch(u"hold"_s);
    std::unique_ptr<WatchedProcess> process = startStandIn(QString());
    QVERIFY(process->isRunning());
    const qint64 child = process->processId();
    process.reset();
    QVERIFY(alive(child));
    // A keeper would be running by now: it is started before the watcher is gone.
    QVERIFY(keepersOf(logFile()).isEmpty());
    QFile::remove(path(u"hold"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 30000);
}

void TestLogKeeper::keeperOfAnEndedProcessEndsAtOnce()
{
    // A keeper started for a pid whose process has ended (and been reaped) leaves the log alone.
    QProcess ended;
    ended.start(path(u"frpc"_s), {});
    QVERIFY(ended.waitForStarted(10000));
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished(30000));
    QVERIFY(!alive(pid));
    touch(u"frpc.log"_s, QByteArray(WatchedProcess::kLogBytes + 10, 'o'));

    QProcess keeper;
    keeper.start(clientProgram(),
                 {u"--keep-log"_s, logFile(), u"--while-pid"_s, QString::number(pid)});
    QVERIFY(keeper.waitForFinished(30000));
    QCOMPARE(keeper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(keeper.exitCode(), 0);
    QCOMPARE(QFileInfo(logFile()).size(), WatchedProcess::kLogBytes + 10);
    QVERIFY(!QFile::exists(path(u"frpc.log.1"_s)));
}

QTEST_GUILESS_MAIN(TestLogKeeper)
#include "tst_logkeeper.moc"
