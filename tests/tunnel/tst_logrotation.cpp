// The tunnel client's log kept bounded without harm: neither frpc.log nor frpc.log.1 is ever
// written through a link, and on a full disk the older log stays whole while the launcher says
// in one line why the log is no longer cut short. The launcher starts the stand-in tunnel client
// from the test data; the full disk is a small tmpfs of the test's own, in a mount namespace.
//
//   SITE_SMALL_DISK=FOLDER tst_logrotation fullDiskKeepsTheOlderLog   (run inside it)

#include "platform/DriveC.h"
#include "platform/ProgramStarter.h"
#include "platform/WatchedProcess.h"
#include "support/Fixtures.h"
#include "tunnel/TunnelLauncherWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

constexpr qint64 kLimit = WatchedProcess::kLogBytes;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

bool makeSymlink(const QString &target, const QString &link)
{
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(target.toStdU16String()),
                                    std::filesystem::path(link.toStdU16String()), error);
    return !error;
}

} // namespace

class TestLogRotation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void olderLogAsALinkIsReplacedNotWrittenThrough();
    void logAsALinkIsNeverWritten();
    void fullDiskKeepsTheOlderLog();

private:
    QString drivePath(const QString &name) const { return m_drive->filePath(name); }
    QString status(QWidget *w) const { return w->findChild<QLabel *>(u"ClientStatus"_s)->text(); }
    TunnelLauncherWindow *open();
    void linkOrSkip(const QString &target, const QString &link);

    std::unique_ptr<QTemporaryDir> m_drive;
    QTemporaryDir m_outside;
    ScriptedDialogs m_dialogs;
    MemoryStore m_secrets;
    std::unique_ptr<SystemProgramStarter> m_starter;
    std::unique_ptr<AppContext> m_ctx;
};

void TestLogRotation::init()
{
    if (DriveC::isWindows()) QSKIP("Windows runs the tunnel client in its own console window");
    const QString small = qEnvironmentVariable("SITE_SMALL_DISK");
    m_drive = small.isEmpty() ? std::make_unique<QTemporaryDir>()
                              : std::make_unique<QTemporaryDir>(small + u"/drive-XXXXXX"_s);
    QVERIFY(m_drive->isValid() && m_outside.isValid());
    m_dialogs.clear();
    const QString client = drivePath(u"frpc"_s);
    QVERIFY(QFile::copy(qEnvironmentVariable("SITE_TESTDATA") + u"/frpc-stand-in.sh"_s, client));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner));
    m_starter = std::make_unique<SystemProgramStarter>(DriveC(m_drive->path()));
    m_ctx = std::make_unique<AppContext>(ClientConfig(), DriveC(m_drive->path()), m_dialogs,
                                         *m_starter, m_secrets);
    AppContext &ctx = *m_ctx;
    ctx.windows.add(u"frpc"_s, [&ctx] { return new TunnelLauncherWindow(ctx); });
}

void TestLogRotation::cleanup()
{
    if (m_ctx) QTRY_VERIFY(!m_ctx->tunnelClient.isRunning());
    m_ctx.reset();
    m_drive.reset();
}

TunnelLauncherWindow *TestLogRotation::open()
{
    return qobject_cast<TunnelLauncherWindow *>(m_ctx->windows.show(u"frpc"_s));
}

void TestLogRotation::linkOrSkip(const QString &target, const QString &link)
{
    if (!makeSymlink(target, link)) QSKIP("this system makes no symbolic link here");
}

void TestLogRotation::olderLogAsALinkIsReplacedNotWrittenThrough()
{
    const QString precious = m_outside.filePath(u"precious.txt"_s);
    writeFile(precious, "precious\n");
    writeFile(drivePath(u"frpc.log"_s), QByteArray(kLimit + 10, 'o'));
    linkOrSkip(precious, drivePath(u"frpc.log.1"_s));
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(status(w).contains(u"已停止"_s), 30000);
    QCOMPARE(readFile(precious), "precious\n"_ba);
    // The link itself was replaced by the older log.
    QVERIFY(!QFileInfo(drivePath(u"frpc.log.1"_s)).isSymLink());
    QCOMPARE(readFile(drivePath(u"frpc.log.1"_s)), QByteArray(kLimit, 'o'));
    QVERIFY2(!status(w).contains(u"不再截短"_s), qPrintable(status(w)));
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.messages().join(u'|')));
}

void TestLogRotation::logAsALinkIsNeverWritten()
{
    // The log a link to a file elsewhere: it is neither emptied by a rotation nor appended to.
    const QString precious = m_outside.filePath(u"precious.log"_s);
    const QByteArray bytes = QByteArray(kLimit + 10, 'p');
    writeFile(precious, bytes);
    linkOrSkip(precious, drivePath(u"frpc.log"_s));
    QString why;
    QCOMPARE(WatchedProcess::rotateLog(drivePath(u"frpc.log"_s), &why),
             WatchedProcess::Rotation::Failed);
    QVERIFY2(why.contains(u"frpc.log"_s), qPrintable(why));
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    const QStringList shown = m_dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(u"frpc.log"_s), qPrintable(shown.first()));
    QVERIFY(!m_ctx->tunnelClient.isRunning());
    QVERIFY(!QFileInfo::exists(drivePath(u"starts"_s))); // the client was not started
    QCOMPARE(readFile(precious), bytes);
    QVERIFY(!QFileInfo::exists(drivePath(u"frpc.log.1"_s)));
}

void TestLogRotation::fullDiskKeepsTheOlderLog()
{
    const QString small = qEnvironmentVariable("SITE_SMALL_DISK");
    if (small.isEmpty()) {
#ifdef Q_OS_WIN
        QSKIP("no small disk of the test's own here");
#else
        // A 2 MiB tmpfs of its own, in a mount namespace of its own: only root may.
        const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
        if (::geteuid() != 0 || unshare.isEmpty())
            QSKIP("a small disk of the test's own needs root and unshare (a tmpfs in a mount "
                  "namespace)");
        QTemporaryDir mount;
        QVERIFY(mount.isValid());
        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"SITE_SMALL_DISK"_s, mount.path());
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(unshare,
                     {u"-m"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                      u"mount -t tmpfs -o size=2048k tmpfs \"$0\" && exec \"$1\" \"$2\""_s,
                      mount.path(), QCoreApplication::applicationFilePath(),
                      QString::fromLatin1(QTest::currentTestFunction())});
        QVERIFY(inside.waitForFinished(120000));
        const QByteArray output = inside.readAll();
        QVERIFY2(inside.exitCode() == 0 && output.contains("Totals: 3 passed, 0 failed"),
                 output.constData());
        return;
#endif
    }
    // Inside: the older log and a log over the bound fill the disk but for less than a
    // rotation needs, even with the older log's room given up.
    const QByteArray older(kLimit / 2, 'a');
    writeFile(drivePath(u"frpc.log.1"_s), older);
    writeFile(drivePath(u"frpc.log"_s), QByteArray(kLimit + kLimit / 4, 'b'));
    TunnelLauncherWindow *w = open();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(status(w).contains(u"已停止"_s), 30000);
    QCOMPARE(readFile(drivePath(u"frpc.log.1"_s)), older);
    // One line says why the log is no longer cut short; nothing else is shown.
    const QStringList lines = status(w).split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).startsWith(u"frpc.log 不再截短："_s), qPrintable(lines.at(1)));
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.messages().join(u'|')));
    // The run's output was still appended to the log.
    QVERIFY(readFile(drivePath(u"frpc.log"_s)).endsWith("last words on stderr\n"));
    QCOMPARE(QDir(m_drive->path()).entryList({u"*.sitetmp"_s}, QDir::Files), QStringList());

    // A keeper meets the same disk: it stops at once, the older log whole.
    WatchedProcess::keepLog(drivePath(u"frpc.log"_s), QCoreApplication::applicationPid());
    QCOMPARE(readFile(drivePath(u"frpc.log.1"_s)), older);
}

QTEST_MAIN(TestLogRotation)
#include "tst_logrotation.moc"
