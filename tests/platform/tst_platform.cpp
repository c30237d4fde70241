#include "catalogue/ConnectionString.h"
#include "platform/CredentialStore.h"
#include "platform/DriveC.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/HostLookup.h"
#include "platform/ProgramStarter.h"
#include "platform/WebAddress.h"
#include "platform/WindowRegistry.h"
#include "support/TestDoubles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

class CountingWindow : public SiteWindow
{
public:
    explicit CountingWindow(int *loads, bool fail = false) : m_loads(loads), m_fail(fail) {}
    void load() override
    {
        ++*m_loads;
        if (m_fail) throw Failure(QStringLiteral("加载失败"));
    }

private:
    int *m_loads;
    bool m_fail;
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void driveCPaths_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("hostPath");
        QTest::newRow("settings file") << "c:\\servertemptv.txt"
                                       << "/drive/servertemptv.txt";
        QTest::newRow("upper case drive") << "C:\\frpc.ini"
                                          << "/drive/frpc.ini";
        QTest::newRow("forward slash") << "c:/sub\\x.txt"
                                       << "/drive/sub/x.txt";
        QTest::newRow("not on drive C") << "d:\\x.txt"
                                        << "d:\\x.txt";
    }
    void driveCPaths()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, hostPath);
        QCOMPARE(DriveC(QStringLiteral("/drive")).path(windowsPath), hostPath);
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("native");

        const QString shellish = QStringLiteral("http://127.0.0.1:6818/a b&c;rm -rf x|y.mp4");
        QTest::newRow("address to the browser, one argument")
            << QStringLiteral("explorer.exe ") + shellish << false << "xdg-open"
            << QStringList{shellish} << "";
        QTest::newRow("address on Windows, one argument")
            << QStringLiteral("explorer.exe ") + shellish << true << "explorer.exe"
            << QStringList{shellish} << "";
        QTest::newRow("remote desktop") << "mstsc.exe" << false << "remmina" << QStringList{} << "";
        QTest::newRow("remote desktop on Windows")
            << "mstsc.exe" << true << "mstsc.exe" << QStringList{} << "";
        QTest::newRow("power off")
            << "shutdown -s -t 0" << false << "systemctl" << QStringList{"poweroff"} << "";
        QTest::newRow("power off on Windows")
            << "shutdown -s -t 0" << true << "shutdown" << QStringList{"-s", "-t", "0"} << "";
        QTest::newRow("tunnel client in a terminal")
            << "cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini" << false << "x-terminal-emulator"
            << QStringList{"-e", "/drive/frpc", "-c", "/drive/frpc.ini"} << "";
        QTest::newRow("tunnel client on Windows, as given")
            << "cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini" << true << "cmd.exe" << QStringList{}
            << "/c c:\\frpc.exe -c   c:\\frpc.ini";
        QTest::newRow("quoted program path") << "\"/opt/we chat/wechat\" --x" << false
                                             << "/opt/we chat/wechat" << QStringList{"--x"} << "";
        QTest::newRow("plain program") << "qq" << false << "qq" << QStringList{} << "";
        QTest::newRow("empty") << "" << false << "" << QStringList{} << "";
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, windows);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, native);
        const StartPlan plan = planCommandLine(line, DriveC(QStringLiteral("/drive")), windows);
        QCOMPARE(plan.program, program);
        QCOMPARE(plan.arguments, arguments);
        QCOMPARE(plan.nativeArguments, native);
    }

    // Other command lines start as Windows starts them: a quoted program followed by its
    // arguments, or else the words up to the first blank after which they name a program file,
    // or the whole text. Blanks inside a path are part of it.
    void programPaths_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("program"); // DRIVE/ stands for the drive-C folder
        QTest::addColumn<QStringList>("arguments");

        const QString weChat =
            QStringLiteral("C:\\Program Files (x86)\\Tencent\\WeChat\\WeChat.exe");
        const QString qq = QStringLiteral("C:\\Program Files\\Tencent\\QQ\\Bin\\QQScLauncher.exe");
        QTest::newRow("path with blanks, unquoted")
            << weChat << false << "DRIVE/Program Files (x86)/Tencent/WeChat/WeChat.exe"
            << QStringList{};
        QTest::newRow("path with blanks, unquoted, with an argument")
            << weChat + QStringLiteral(" -x") << false
            << "DRIVE/Program Files (x86)/Tencent/WeChat/WeChat.exe" << QStringList{"-x"};
        QTest::newRow("quoted path with arguments")
            << QLatin1Char('"') + qq + QStringLiteral("\" /q  b") << false
            << "DRIVE/Program Files/Tencent/QQ/Bin/QQScLauncher.exe" << QStringList{"/q", "b"};
        QTest::newRow("path with blanks that names nothing: the whole text")
            << QStringLiteral("C:\\Program Files\\Tencent\\None\\x.exe") << false
            << "DRIVE/Program Files/Tencent/None/x.exe" << QStringList{};
        QTest::newRow("on Windows, unquoted, the whole text")
            << weChat << true << weChat << QStringList{};
        QTest::newRow("on Windows, quoted")
            << QLatin1Char('"') + qq + QStringLiteral("\" /q") << true << qq << QStringList{"/q"};
        QTest::newRow("hostile text is one program name")
            << QStringLiteral("$(touch MARKER) ; touch MARKER") << false
            << "$(touch MARKER) ; touch MARKER" << QStringList{};
    }
    void programPaths()
    {
        QFETCH(QString, line);
        QFETCH(bool, windows);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QTemporaryDir drive;
        for (const QString &file :
             {QStringLiteral("Program Files (x86)/Tencent/WeChat/WeChat.exe"),
              QStringLiteral("Program Files/Tencent/QQ/Bin/QQScLauncher.exe")}) {
            const QString path = drive.filePath(file);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString marker = drive.filePath(QStringLiteral("marker"));
        line.replace(QStringLiteral("MARKER"), marker);
        program.replace(QStringLiteral("MARKER"), marker)
            .replace(QStringLiteral("DRIVE"), drive.path());
        const StartPlan plan = planCommandLine(line, DriveC(drive.path()), windows);
        QCOMPARE(plan.program, program);
        QCOMPARE(plan.arguments, arguments);
        QVERIFY(!QFileInfo::exists(marker));
    }

    // Pages and media from the catalogue are http or https addresses; a value without a scheme
    // is taken as http, as the forms build them.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("http") << "http://127.0.0.1:6818/a.asp?x=1"
                              << "http://127.0.0.1:6818/a.asp?x=1";
        QTest::newRow("https") << "https://example.test/page"
                               << "https://example.test/page";
        QTest::newRow("upper-case scheme") << "HTTP://example.test/"
                                           << "http://example.test/";
        QTest::newRow("blanks around") << "  http://example.test/x  "
                                       << "http://example.test/x";
        QTest::newRow("host and port without scheme")
            << "127.0.0.1:6818/tv_iis_tessavane_com/a.mp4"
            << "http://127.0.0.1:6818/tv_iis_tessavane_com/a.mp4";
        QTest::newRow("named host and port without scheme") << "localhost:6818/x"
                                                            << "http://localhost:6818/x";
        QTest::newRow("host without scheme") << "example.test/x"
                                             << "http://example.test/x";
        QTest::newRow("file") << "file:///etc/passwd#"
                              << "";
        QTest::newRow("file, upper case") << "FILE:///etc/passwd"
                                          << "";
        QTest::newRow("file without slashes") << "file:/etc/passwd"
                                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("javascript, mixed case and blank") << " JavaScript:alert(1)"
                                                          << "";
        QTest::newRow("javascript with slashes") << "javascript://%0aalert(1)"
                                                 << "";
        QTest::newRow("chrome") << "chrome://settings"
                                << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>"
                              << "";
        QTest::newRow("mailto") << "mailto:someone@example.test"
                                << "";
        QTest::newRow("ftp") << "ftp://example.test/x"
                             << "";
        QTest::newRow("http without slashes") << "http:example.test/x"
                                              << "";
        QTest::newRow("http with one slash") << "http:/example.test/x"
                                             << "";
        QTest::newRow("http without host") << "http:///x"
                                           << "";
        QTest::newRow("relative path") << "/index.asp"
                                       << "";
        QTest::newRow("relative to the folder") << "../up.asp"
                                                << "";
        QTest::newRow("scheme-relative") << "//example.test/x"
                                         << "";
        QTest::newRow("query only") << "?x=1"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void webAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, url);
        QCOMPARE(isWebAddress(value), !url.isEmpty());
        if (url.isEmpty()) {
            try {
                webAddress(value);
                QFAIL("the value was taken as a web address");
            } catch (const Failure &f) {
                QCOMPARE(f.message(), refusedAddressText(value));
                QVERIFY(f.message().contains(value));
            }
        } else {
            QCOMPARE(webAddress(value), QUrl(url));
        }
    }

    void systemStarterRefusesAnEmptyLine()
    {
        SystemProgramStarter starter{DriveC(QStringLiteral("/drive"))};
        QVERIFY_THROWS_EXCEPTION(Failure, starter.start(QString(), StyleNormal));
    }

    void socketChecks_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("maxSockets");
        QTest::addColumn<QString>("message");
        QTest::newRow("1.1 usable") << 0x0101 << 32767 << "";
        QTest::newRow("2.2 usable") << 0x0202 << 1 << "";
        QTest::newRow("1.0 refused")
            << 0x0001 << 100 << "Windows Sockets版本 1.0 不被winsock.dll支持 ";
        QTest::newRow("0.9 refused")
            << 0x0900 << 100 << "Windows Sockets版本 0.9 不被winsock.dll支持 ";
        QTest::newRow("no sockets") << 0x0101 << 0 << "这个系统需要的最少Sockets数为 1";
        QTest::newRow("negative socket count") << 0x0101 << -1 << "这个系统需要的最少Sockets数为 1";
    }
    void socketChecks()
    {
        QFETCH(int, version);
        QFETCH(int, maxSockets);
        QFETCH(QString, message);
        QCOMPARE(socketCheckMessage(version, maxSockets).value_or(QString()), message);
    }

    void bytes()
    {
        QCOMPARE(hiByte(0x0102), 1);
        QCOMPARE(loByte(0x0102), 2);
        QCOMPARE(hiByte(0xFFFF), 255);
        QCOMPARE(loByte(0x1FF), 255);
    }

    void resolvesLoopbackNames()
    {
        QCOMPARE(resolveHost(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
        QCOMPARE(resolveHost(QStringLiteral("127.0.0.42")), QStringLiteral("127.0.0.42"));
        QCOMPARE(resolveHost(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
        QCOMPARE(resolveHost(QString()), QString());
    }

    void registryShowsBuildsAndRebuilds()
    {
        ScriptedDialogs dialogs;
        WindowRegistry registry(dialogs);
        int loads = 0;
        registry.add(QStringLiteral("w"), [&loads] { return new CountingWindow(&loads); });

        SiteWindow *first = registry.show(QStringLiteral("w"));
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->objectName(), QStringLiteral("w"));
        QCOMPARE(registry.show(QStringLiteral("w")), first); // open: to the front, no new Load
        QCOMPARE(loads, 1);

        first->close(); // deleted on close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.find(QStringLiteral("w")));
        QVERIFY(registry.show(QStringLiteral("w")));
        QCOMPARE(loads, 2);
        QVERIFY(dialogs.shown.isEmpty());
    }

    void registryReportsUnknownAndFailedWindows()
    {
        ScriptedDialogs dialogs;
        WindowRegistry registry(dialogs);
        QCOMPARE(registry.show(QStringLiteral("sc")), nullptr);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains(QStringLiteral("sc")));

        int loads = 0;
        registry.add(QStringLiteral("bad"), [&loads] { return new CountingWindow(&loads, true); });
        QVERIFY_THROWS_EXCEPTION(Failure, registry.show(QStringLiteral("bad")));
        QVERIFY(!registry.find(QStringLiteral("bad")));
    }

    void guardTurnsFailuresIntoMessages()
    {
        ScriptedDialogs dialogs;
        bool after = false;
        guarded(dialogs, QStringLiteral("MP4"),
                [] { throw Failure(QStringLiteral("数据库断开")); });
        guarded(dialogs, QStringLiteral("下载"), [] { throw std::runtime_error("boom"); });
        guarded(dialogs, QStringLiteral("ok"), [&after] { after = true; });
        QVERIFY(after);
        QCOMPARE(dialogs.messages(), (QStringList{QStringLiteral("无法完成“MP4”：数据库断开"),
                                                  QStringLiteral("无法完成“下载”：boom")}));
    }

    void secretsCompare_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "abc123"
                              << "abc123" << true;
        QTest::newRow("case differs") << "ABC123"
                                      << "abc123" << false;
        QTest::newRow("prefix") << "abc"
                                << "abc123" << false;
        QTest::newRow("longer") << "abc1234"
                                << "abc123" << false;
        QTest::newRow("empty typed") << ""
                                     << "abc" << false;
        QTest::newRow("chinese") << "密码"
                                 << "密码" << true;
    }
    void secretsCompare()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, equal);
        QCOMPARE(secretsEqual(typed, stored), equal);
    }

    void connectionStrings()
    {
        QCOMPARE(
            catalogueConnectionString(QStringLiteral("10.0.0.5"), QStringLiteral("pw")),
            QStringLiteral(
                "Driver={sql server};server=10.0.0.5;uid=sa;pwd=pw;database=cloud_tessavane_com"));
        QCOMPARE(myMusicConnectionString(QStringLiteral("h"), QStringLiteral("pw")),
                 QStringLiteral(
                     "Driver={sql server};server=h;uid=sa;PWD=pw;database=cloud_tessavane_com"));
        QCOMPARE(
            serverDataConnectionString(QStringLiteral("d"), QStringLiteral("pw")),
            QStringLiteral("Driver={sql server};server=d;uid=sa;PWD=pw;database=kqserver_data"));
        const QString s = serverDataConnectionString(QStringLiteral("d"), QStringLiteral("s3cret"));
        QCOMPARE(maskPassword(s),
                 QStringLiteral(
                     "Driver={sql server};server=d;uid=sa;PWD=******;database=kqserver_data"));
        QCOMPARE(connectionStringValue(s, QStringLiteral("SERVER")), QStringLiteral("d"));
        QCOMPARE(connectionStringValue(s, QStringLiteral("pwd")), QStringLiteral("s3cret"));
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
