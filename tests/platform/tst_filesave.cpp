// Saves where the folder refuses new files but the file itself may be written, as for a standard
// user at the root of C: on Windows: the file is rewritten in place after its old bytes were kept
// in a copy of the user's own, a rewrite cut short is undone at the next start, and a file that
// cannot be created is named in one box that says what to do.
//
// The refusal comes from the seam refuseNewFilesIn (Wine applies no access rights), and on Linux
// also for real: a folder the user may not write, as the user nobody when the test runs as root.
//
//   tst_filesave --save-as-standard-user FOLDER KEPT   (the child run as that user)
//   tst_filesave --rewrite-in-place FILE KEPT           (the child killed in the middle)

#include "app/Startup.h"
#include "app/Windows.h"
#include "core/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/Failure.h"
#include "platform/FileIdentity.h"
#include "platform/SiteWindow.h"
#include "platform/SystemFile.h"
#include "support/Fixtures.h"
#include "tunnel/FrpcIni.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

const QStringList kNewFields{u"10.0.0.9"_s, u"节目"_s, u"src:81"_s, u"me"_s, u"wx"_s, u"qq"_s};
const QByteArray kNewLine = SettingsFile::lineFor(kNewFields);

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The child run as a standard user: one save of a file that is there, one of a file that is not.
// Prints what happened; the parent judges.
int saveAsStandardUser(const QString &folder, const QString &kept)
{
    setKeptCopiesFolder(kept);
    const QString there = QDir(folder).filePath(u"servertemptv.txt"_s);
    const QString missing = QDir(folder).filePath(u"frpc.ini"_s);
    try {
        SettingsFile(there).writeLine(kNewFields);
        std::printf("saved\n");
    } catch (const Failure &f) {
        std::printf("refused: %s\n", f.message().toUtf8().constData());
    }
    try {
        FrpcValues values;
        values[FrpcValues::kServerAddr] = u"127.0.0.1"_s;
        FrpcIni(missing).write(values);
        std::printf("created\n");
    } catch (const Failure &f) {
        std::printf("refused: %s\n", f.message().toUtf8().constData());
    }
    return 0;
}

// The child killed in the middle of an in-place rewrite.
int rewriteInPlace(const QString &file, const QString &kept)
{
    setKeptCopiesFolder(kept);
    refuseNewFilesIn(QFileInfo(file).absolutePath());
    replaceFile(file, QByteArray(64 << 20, 'n'));
    return 0;
}

} // namespace

class TestFileSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rewritesInPlaceWhereNoNewFileIsAllowed_data();
    void rewritesInPlaceWhereNoNewFileIsAllowed();
    void aFileThatCannotBeCreatedIsNamed();
    void theWindowsShowOneBox_data();
    void theWindowsShowOneBox();
    void aCutRewriteIsUndoneAtTheNextStart();
    void aKeptCopyOfAnotherFileIsLeftAlone();
    void asAUserWhoMayNotWriteTheFolder();

private:
    // Kills a child in the middle of rewriting the file in place (its old bytes kept); false
    // when no kill landed there.
    bool cutARewrite(const QString &file, const QByteArray &old);

    QTemporaryDir m_kept;
    QTemporaryDir m_dir;
};

void TestFileSave::initTestCase()
{
    QVERIFY(m_kept.isValid());
    // Where a copy goes by default: the user's own data folder.
    QCOMPARE(keptCopiesFolder(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 u"/siteclient/kept"_s);
    setKeptCopiesFolder(m_kept.path());
}

void TestFileSave::init()
{
    QVERIFY(m_dir.isValid());
}

void TestFileSave::cleanup()
{
    refuseNewFilesIn({});
    for (const QString &name : entries(m_dir.path()))
        QFile::remove(m_dir.filePath(name));
    for (const QString &name : entries(m_kept.path()))
        QFile::remove(m_kept.filePath(name));
}

void TestFileSave::rewritesInPlaceWhereNoNewFileIsAllowed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("old");
    // A shorter new content must not leave the old one's tail behind.
    QTest::newRow("settings, longer before") << u"settings"_s << QByteArray(3000, 'o');
    QTest::newRow("settings, shorter before") << u"settings"_s << "o|o\r\n"_ba;
    QTest::newRow("settings, empty before") << u"settings"_s << QByteArray();
    QTest::newRow("tunnel, longer before") << u"tunnel"_s << QByteArray(3000, 'o');
}

void TestFileSave::rewritesInPlaceWhereNoNewFileIsAllowed()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, old);
    const QString path = m_dir.filePath(kind == u"settings"_s ? u"servertemptv.txt"_s
                                                              : u"frpc.ini"_s);
    writeFile(path, old);
    const QByteArray identity = fileIdentity(path);
    refuseNewFilesIn(m_dir.path());
    QByteArray expected;
    if (kind == u"settings"_s) {
        SettingsFile(path).writeLine(kNewFields);
        expected = kNewLine;
    } else {
        FrpcValues values;
        values[FrpcValues::kServerAddr] = u"127.0.0.1"_s;
        values[FrpcValues::kToken] = u"t0k"_s;
        FrpcIni(path).write(values);
        expected = FrpcIni::encode(FrpcIni::render(values));
    }
    QCOMPARE(readFile(path), expected);
    // The same file, written where it is: no temporary was made beside it, no copy is left.
    QCOMPARE(fileIdentity(path), identity);
    QCOMPARE(entries(m_dir.path()), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(entries(m_kept.path()), QStringList());

    // Where new files are allowed the file is replaced through a temporary, as before.
    refuseNewFilesIn({});
    SettingsFile(path).writeLine(kNewFields);
    QCOMPARE(readFile(path), kNewLine);
    QVERIFY(fileIdentity(path) != identity);
}

void TestFileSave::aFileThatCannotBeCreatedIsNamed()
{
    refuseNewFilesIn(m_dir.path());
    const QString path = m_dir.filePath(u"servertemptv.txt"_s);
    try {
        SettingsFile(path).writeLine(kNewFields);
        QFAIL("a file was written where none may be created");
    } catch (const Failure &f) {
        QVERIFY2(f.message().contains(QDir::toNativeSeparators(path)), qPrintable(f.message()));
        QVERIFY2(f.message().contains(cannotCreateAdvice()), qPrintable(f.message()));
    }
    QCOMPARE(entries(m_dir.path()), QStringList());
    QCOMPARE(entries(m_kept.path()), QStringList());
}

void TestFileSave::theWindowsShowOneBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("there");
    QTest::addColumn<QString>("success");
    for (const bool there : {false, true}) {
        const char *how = there ? "file there" : "no file";
        QTest::addRow("first-run, %s", how)
            << u"csh"_s << SettingsFile::kWindowsPath << there << u"系统设置成功!!! 请重新启动系统!!!"_s;
        QTest::addRow("settings, %s", how)
            << u"sys"_s << SettingsFile::kWindowsPath << there << u"系统设置成功!!!!!"_s;
        QTest::addRow("tunnel, %s", how) << u"sz"_s << FrpcIni::kWindowsPath << there << u"成功！！！"_s;
    }
}

void TestFileSave::theWindowsShowOneBox()
{
    QFETCH(QString, window);
    QFETCH(QString, file);
    QFETCH(bool, there);
    QFETCH(QString, success);
    CatalogueFixture catalogue;
    TestContext t(catalogue.folder());
    registerWindows(*t.ctx);
    t.openCatalogue();
    const QString path = t.ctx->drive.path(file);
    const QByteArray old = file == FrpcIni::kWindowsPath ? "[common]\r\nserver_addr =relay.test\r\n"_ba
                                                         : "127.0.0.1|||||\r\n"_ba;
    if (there) writeFile(path, old);
    refuseNewFilesIn(t.driveC());
    SiteWindow *w = t.ctx->windows.show(window);
    QVERIFY(w);
    t.dialogs.clear();
    t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
    w->findChild<QPushButton *>(u"Command1"_s)->click();
    const QStringList shown = t.dialogs.messages();
    if (there) {
        QVERIFY2(shown.contains(success), qPrintable(shown.join(u'|')));
        QVERIFY(readFile(path) != old);
        QCOMPARE(entries(t.driveC()), QStringList{QFileInfo(path).fileName()});
    } else {
        // One box names the file and says what to do (the settings window's own boxes of the
        // media address come before it); nothing is created.
        QStringList naming = shown;
        naming.removeIf([&](const QString &m) { return !m.contains(QDir::toNativeSeparators(path)); });
        QVERIFY2(naming.size() == 1, qPrintable(shown.join(u'|')));
        QVERIFY2(naming.first().contains(cannotCreateAdvice()), qPrintable(naming.first()));
        QVERIFY2(!naming.first().contains(u"成功"_s), qPrintable(naming.first()));
        QCOMPARE(entries(t.driveC()), QStringList());
    }
    QCOMPARE(entries(m_kept.path()), QStringList());
}

bool TestFileSave::cutARewrite(const QString &file, const QByteArray &old)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        writeFile(file, old);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {u"--rewrite-in-place"_s, file, m_kept.path()});
        if (!writer.waitForStarted()) return false;
        // Killed as soon as the new bytes begin to land: the old ones are kept by then.
        bool begun = false;
        while (!begun && writer.state() == QProcess::Running) {
            QFile f(file);
            begun = f.open(QIODevice::ReadOnly) && f.read(1) == "n";
        }
        writer.kill();
        writer.waitForFinished();
        const QByteArray now = readFile(file);
        if (begun && now.size() < (64 << 20) && now != old) return true;
        restoreInterruptedWrites({file});
    }
    return false;
}

void TestFileSave::aCutRewriteIsUndoneAtTheNextStart()
{
    CatalogueFixture catalogue;
    TestContext t(catalogue.folder());
    registerWindows(*t.ctx);
    // A host that does not resolve: start-up then shows the settings window without connecting.
    const QByteArray old = "unresolvable.test|http://m|src:81|me|wx|qq|unresolvable.test\r\n";
    const QString path = t.settingsPath();
    QVERIFY2(cutARewrite(path, old), "no kill landed in the middle of the rewrite");
    QCOMPARE(entries(m_kept.path()).size(), 1);

    runMain(*t.ctx);
    QCOMPARE(readFile(path), old);
    QCOMPARE(t.ctx->state.homeUserId, u"me"_s);
    QCOMPARE(entries(m_kept.path()), QStringList());

    // Without a start between, the next save puts the old bytes back before it keeps them.
    QVERIFY(cutARewrite(path, old));
    refuseNewFilesIn(t.driveC());
    SettingsFile(path).writeLine(kNewFields);
    QCOMPARE(readFile(path), kNewLine);
    QCOMPARE(entries(m_kept.path()), QStringList());
    QVERIFY(restoreInterruptedWrites({path}).isEmpty());
    QCOMPARE(readFile(path), kNewLine);
}

void TestFileSave::aKeptCopyOfAnotherFileIsLeftAlone()
{
    // A copy is put back only into the file it was kept for.
    const QString first = m_dir.filePath(u"servertemptv.txt"_s);
    const QString second = m_dir.filePath(u"frpc.ini"_s);
    QVERIFY(cutARewrite(first, "first\r\n"));
    const QStringList kept = entries(m_kept.path());
    QCOMPARE(kept.size(), 1);
    writeFile(second, "second\r\n");
    QVERIFY(restoreInterruptedWrites({second}).isEmpty());
    QCOMPARE(readFile(second), "second\r\n"_ba);
    QCOMPARE(restoreInterruptedWrites({first, second}), QStringList{first});
    QCOMPARE(readFile(first), "first\r\n"_ba);
}

void TestFileSave::asAUserWhoMayNotWriteTheFolder()
{
#ifdef Q_OS_WIN
    QSKIP("No user to drop to here, and Wine applies no access rights: the cases above refuse "
          "new files through the seam");
#else
    // A folder the user may not write, a file in it that the user may write, and a copy folder
    // of the user's own. Root may write anywhere: as root the save runs as nobody.
    const bool root = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (root && setpriv.isEmpty()) QSKIP("setpriv is needed to save as the user nobody");
    const uid_t user = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    QTemporaryDir top;
    QVERIFY(top.isValid());
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath(u"drive_c"_s);
    const QString kept = top.filePath(u"kept"_s);
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(kept));
    const QString there = QDir(folder).filePath(u"servertemptv.txt"_s);
    writeFile(there, "old|||||\r\n");
    QVERIFY(::chmod(QFile::encodeName(there).constData(), 0640) == 0);
    QVERIFY(::chown(QFile::encodeName(there).constData(), user, group) == 0);
    QVERIFY(::chown(QFile::encodeName(kept).constData(), user, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    const auto writable = qScopeGuard(
        [&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    const QByteArray identity = fileIdentity(there);

    QProcess child;
    const QStringList arguments{u"--save-as-standard-user"_s, folder, kept};
    if (root)
        child.start(setpriv, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s,
                                         u"--clear-groups"_s, u"--"_s,
                                         QCoreApplication::applicationFilePath()} +
                                 arguments);
    else
        child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), u"saved"_s);
    QVERIFY2(lines.at(1).startsWith(u"refused: "_s) &&
                 lines.at(1).contains(QDir(folder).filePath(u"frpc.ini"_s)) &&
                 lines.at(1).contains(cannotCreateAdvice()),
             qPrintable(lines.at(1)));

    QCOMPARE(readFile(there), kNewLine);
    QCOMPARE(fileIdentity(there), identity);
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(there).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(st.st_uid, user);
    QCOMPARE(entries(folder), QStringList{u"servertemptv.txt"_s});
    QCOMPARE(entries(kept), QStringList());
#endif
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--save-as-standard-user") == 0) {
        QCoreApplication app(argc, argv);
        return saveAsStandardUser(app.arguments().at(2), app.arguments().at(3));
    }
    if (argc == 4 && qstrcmp(argv[1], "--rewrite-in-place") == 0) {
        QCoreApplication app(argc, argv);
        return rewriteInPlace(app.arguments().at(2), app.arguments().at(3));
    }
    QApplication app(argc, argv);
    TestFileSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filesave.moc"
