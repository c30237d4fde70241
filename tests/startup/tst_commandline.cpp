/*
 * Checks the client's command line at two levels: the parser and the help and version texts are
 * called in this process, and the built program is run as a child to compare its exit code and
 * console output. The child is started from the folder named by SITE_BUILD, and the expected
 * version is read from the CMake cache in that same folder, so those checks need a configured and
 * built tree. The program's output is compared with the texts the linked functions return, which
 * ties both levels together.
 */
#include "app/CommandLine.h"
#include "support/Fixtures.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace site;

namespace {

struct Run
{
    // Stays -1 when the child does not start, does not finish in time or crashes, so a comparison
    // with a real code such as 0 or 2 fails.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built client with these arguments and no display at all.
Run runClient(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    // An inherited platform choice such as offscreen would let a client that wants a display start
    // without one, and the test would prove nothing.
    env.remove(u"QT_QPA_PLATFORM"_s);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("SITE_BUILD") + u"/siteclient"_s, arguments);
    Run r;
    // On a timeout the QProcess destructor kills the child as this returns; both texts are then
    // empty.
    if (!p.waitForFinished(20000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
#ifdef Q_OS_WIN
    // The client writes its console lines in the system's code page, ended by CR LF.
    const auto text = [](const QByteArray &bytes) {
        return QString::fromLocal8Bit(bytes).replace(u"\r\n"_s, u"\n"_s);
    };
#else
    const auto text = [](const QByteArray &bytes) { return QString::fromUtf8(bytes); };
#endif
    r.out = text(p.readAllStandardOutput());
    r.err = text(p.readAllStandardError());
    return r;
}

// The project version that CMake was configured with.
QString cmakeProjectVersion()
{
    const QByteArray cache =
        site::test::readFile(qEnvironmentVariable("SITE_BUILD") + u"/CMakeCache.txt"_s);
    // The multiline option lets ^ and $ match at line ends inside the cache instead of at the ends
    // of the whole text. A line ending in =1.2.3 gives "1.2.3"; no match gives an empty string,
    // which the caller checks for.
    const QRegularExpression re(u"^CMAKE_PROJECT_VERSION:STATIC=(.+)$"_s,
                                QRegularExpression::MultilineOption);
    return re.match(QString::fromUtf8(cache)).captured(1).trimmed();
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parsesHelpAndVersion()
    {
        QString error;
        const auto help = parseCommandLine({u"siteclient"_s, u"--help"_s}, &error);
        QVERIFY(help && help->help && !help->version);
        const auto shortHelp = parseCommandLine({u"siteclient"_s, u"-h"_s}, &error);
        QVERIFY(shortHelp && shortHelp->help);
        const auto version = parseCommandLine({u"siteclient"_s, u"--version"_s}, &error);
        QVERIFY(version && version->version && !version->help);
    }

    // The log keeper's options come together, with a pid.
    void parsesTheLogKeeper_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valid");
        QTest::newRow("both") << QStringList{u"--keep-log"_s, u"drive_c/frpc.log"_s,
                                             u"--while-pid"_s, u"4242"_s}
                              << true;
        QTest::newRow("pid first")
            << QStringList{u"--while-pid"_s, u"4242"_s, u"--keep-log"_s, u"drive_c/frpc.log"_s}
            << true;
        QTest::newRow("no pid") << QStringList{u"--keep-log"_s, u"drive_c/frpc.log"_s} << false;
        QTest::newRow("no log") << QStringList{u"--while-pid"_s, u"4242"_s} << false;
        QTest::newRow("pid not a number")
            << QStringList{u"--keep-log"_s, u"drive_c/frpc.log"_s, u"--while-pid"_s, u"12ab"_s}
            << false;
        QTest::newRow("pid zero") << QStringList{u"--keep-log"_s, u"drive_c/frpc.log"_s,
                                                 u"--while-pid"_s, u"0"_s}
                                  << false;
        // The option stands last, so there is no value after it to take.
        QTest::newRow("pid missing")
            << QStringList{u"--keep-log"_s, u"drive_c/frpc.log"_s, u"--while-pid"_s} << false;
    }

    void parsesTheLogKeeper()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valid);
        QString error;
        const auto options = parseCommandLine(QStringList{u"siteclient"_s} + arguments, &error);
        QCOMPARE(bool(options), valid);
        if (!valid) {
            // A refused command line must also fill the error text with the usage.
            QVERIFY(error.startsWith(u"用法：siteclient"_s));
            return;
        }
        QCOMPARE(options->keepLog, u"drive_c/frpc.log"_s);
        // Shared by both valid rows, so the order of the two options must not change the result.
        QCOMPARE(options->whilePid, 4242);
        QVERIFY(!options->help && !options->version && options->setSecret.isEmpty());
    }

    void helpNamesEveryOptionAndFile()
    {
        const QString help = helpText();
        for (const QString &word :
             {u"--drive-c"_s, u"--config"_s, u"--set-secret"_s, u"--keep-log"_s, u"--while-pid"_s,
              u"--help"_s, u"--version"_s, u"servertemptv.txt"_s, u"frpc.ini"_s,
              defaultConfigFile(), u"凭据库"_s})
            QVERIFY2(help.contains(word), qPrintable(word));
    }

    // The installed program answers these without a display; a wrong option exits 2.
    void programAnswersWithoutDisplay()
    {
        const QString expected = cmakeProjectVersion();
        // An unreadable cache or a missing entry fails here, before it could look like a wrong
        // version.
        QVERIFY(!expected.isEmpty());
        const Run version = runClient({u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, u"siteclient "_s + expected + u"\n"_s);
        QCOMPARE(versionText(), u"siteclient "_s + expected);

        const Run help = runClient({u"--help"_s});
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(help.out, helpText() + u"\n"_s);

        // The usage text and the offending option go to standard error, and standard output stays
        // empty.
        const Run wrong = runClient({u"--bogus"_s});
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.out.isEmpty());
        QVERIFY(wrong.err.startsWith(u"用法：siteclient"_s));
        QVERIFY(wrong.err.contains(u"--bogus"_s));
    }
};

// Runs on a QCoreApplication, so the test program itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
