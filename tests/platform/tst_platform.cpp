/*
 * Checks the platform helpers by feeding them text and comparing what comes back: drive-C paths,
 * command lines, web addresses, socket versions, host names, secrets and connection strings. The
 * table-driven tests pair a slot ending in _data, which fills the rows, with the slot of the same
 * name, which Qt Test runs once per row and which fetches the columns. Command lines are only
 * planned, never started. Modal boxes are answered by a timer set before the call that blocks, and
 * the registry and guard tests record messages in a ScriptedDialogs instead of showing them. The
 * tests share no member state, so each one can be run by itself.
 */
#include "catalogue/ConnectionString.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/DriveC.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/HostLookup.h"
#include "platform/ProgramStarter.h"
#include "platform/WebAddress.h"
#include "platform/WindowRegistry.h"
#include "support/TestDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for a real window in the registry tests. It counts loads through a pointer to the
// caller's int, because the window itself is deleted on close and a count kept inside it would be
// lost between two builds.
class CountingWindow : public SiteWindow
{
public:
    explicit CountingWindow(int *loads, bool fail = false) : m_loads(loads), m_fail(fail) {}
    void load() override
    {
        // Counted before the possible throw, so a load that fails counts as well.
        ++*m_loads;
        if (m_fail) throw Failure(QStringLiteral("加载失败"));
    }

private:
    // Not owned: it points at a local of the test, which has to outlive any call of load().
    int *m_loads;
    bool m_fail;
};

} // namespace

// The test bodies are private slots because Qt Test finds them through the meta-object; it calls a
// slot ending in _data only to fill the table of its partner.
class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // A leading c: in either case is swapped for the folder and backslashes become slashes, so
    // c:/sub\x.txt under /drive gives /drive/sub/x.txt.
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
        // A path on another drive comes back unchanged, backslashes included.
        QTest::newRow("not on drive C") << "d:\\x.txt"
                                        << "d:\\x.txt";
    }
    void driveCPaths()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, hostPath);
        // The test does not create /drive; the result is compared as text.
        QCOMPARE(DriveC(QStringLiteral("/drive")).path(windowsPath), hostPath);
    }

    // The windows column picks the platform to plan for, so the same line can appear twice with
    // different expected plans, and both sets run on whichever system hosts the test.
    void commandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Filled where the rest of the line must reach the program verbatim; the argument list is
        // then empty.
        QTest::addColumn<QString>("native");

        // Holds a blank, &, ; and |, at which a shell would split or chain commands. The whole
        // address must still arrive as a single argument.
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
        // Off Windows the whole command is translated, not just the program name: the switches -s
        // -t 0 vanish and poweroff takes their place.
        QTest::newRow("power off")
            << "shutdown -s -t 0" << false << "systemctl" << QStringList{"poweroff"} << "";
        QTest::newRow("power off on Windows")
            << "shutdown -s -t 0" << true << "shutdown" << QStringList{"-s", "-t", "0"} << "";
        // Off Windows the cmd.exe /c prefix is replaced by a terminal and its -e. The program path
        // is mapped to the drive folder and loses .exe, the settings path is mapped and keeps its
        // ending, and the three blanks between -c and the path count as one separator.
        QTest::newRow("tunnel client in a terminal")
            << "cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini" << false << "x-terminal-emulator"
            << QStringList{"-e", "/drive/frpc", "-c", "/drive/frpc.ini"} << "";
        // The three blanks survive here because the text after cmd.exe is kept as it was written
        // and not split into arguments.
        QTest::newRow("tunnel client on Windows, as given")
            << "cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini" << true << "cmd.exe" << QStringList{}
            << "/c c:\\frpc.exe -c   c:\\frpc.ini";
        // The closing quote ends the program, so the blank inside the path does not split it, and
        // the quotes themselves are dropped.
        QTest::newRow("quoted program path") << "\"/opt/we chat/wechat\" --x" << false
                                             << "/opt/we chat/wechat" << QStringList{"--x"} << "";
        QTest::newRow("plain program") << "qq" << false << "qq" << QStringList{} << "";
        // Planning an empty line gives an empty plan and does not throw; refusing it is left to
        // the starter, as systemStarterRefusesAnEmptyLine checks.
        QTest::newRow("empty") << "" << false << "" << QStringList{} << "";
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, windows);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, native);
        // The platform is a parameter of the planner, not taken from the build, which is what lets
        // the Windows rows run elsewhere.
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
        // The search has to pass over C:\Program, which names nothing, and C:\Program Files, which
        // exists under the test's drive but is a folder, before it reaches the full path of the
        // program file.
        QTest::newRow("path with blanks, unquoted")
            << weChat << false << "DRIVE/Program Files (x86)/Tencent/WeChat/WeChat.exe"
            << QStringList{};
        // The program ends at the blank after WeChat.exe, since the text up to there names a file;
        // what follows, -x, becomes the argument.
        QTest::newRow("path with blanks, unquoted, with an argument")
            << weChat + QStringLiteral(" -x") << false
            << "DRIVE/Program Files (x86)/Tencent/WeChat/WeChat.exe" << QStringList{"-x"};
        // The run of two blanks between /q and b yields two arguments, with no empty one between
        // them. Arguments are not mapped to the drive folder, only the program is.
        QTest::newRow("quoted path with arguments")
            << QLatin1Char('"') + qq + QStringLiteral("\" /q  b") << false
            << "DRIVE/Program Files/Tencent/QQ/Bin/QQScLauncher.exe" << QStringList{"/q", "b"};
        // programPaths creates no such file, so no shorter piece matches and the whole text is
        // mapped as one path.
        QTest::newRow("path with blanks that names nothing: the whole text")
            << QStringLiteral("C:\\Program Files\\Tencent\\None\\x.exe") << false
            << "DRIVE/Program Files/Tencent/None/x.exe" << QStringList{};
        // For Windows the text stays as given: no drive folder is put in front and the backslashes
        // remain.
        QTest::newRow("on Windows, unquoted, the whole text")
            << weChat << true << weChat << QStringList{};
        QTest::newRow("on Windows, quoted")
            << QLatin1Char('"') + qq + QStringLiteral("\" /q") << true << qq << QStringList{"/q"};
        // No leading part of this text names a file, so it stays one program name with no
        // arguments, and its $( ) and ; remain plain characters.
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
        // A fresh folder for each row, removed when the row ends, so files or a marker from one
        // row cannot affect the next.
        QTemporaryDir drive;
        for (const QString &file :
             {QStringLiteral("Program Files (x86)/Tencent/WeChat/WeChat.exe"),
              QStringLiteral("Program Files/Tencent/QQ/Bin/QQScLauncher.exe")}) {
            const QString path = drive.filePath(file);
            // Opening a file for writing does not create its parent folders, so they are made
            // first.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // The execute permission makes these count as programs on systems where a lookup asks
            // for more than existence.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString marker = drive.filePath(QStringLiteral("marker"));
        // The marker's path is known only now, so the rows carry placeholders. The line and the
        // expected program get the same replacement, or the comparison below would fail.
        line.replace(QStringLiteral("MARKER"), marker);
        program.replace(QStringLiteral("MARKER"), marker)
            .replace(QStringLiteral("DRIVE"), drive.path());
        const StartPlan plan = planCommandLine(line, DriveC(drive.path()), windows);
        QCOMPARE(plan.program, program);
        QCOMPARE(plan.arguments, arguments);
        // The marker would appear only if the text had been run as a shell command while it was
        // being planned.
        QVERIFY(!QFileInfo::exists(marker));
    }

    // Pages and media from the catalogue are http or https addresses; a value without a scheme
    // is taken as http, as the forms build them. What is handed on is the checked address,
    // encoded: never the value as given.
    void webAddresses_data()
    {
        // The accepted rows come first, with the exact encoded address expected; the rows with an
        // empty address after them must be refused.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("address"); // handed on; empty: refused
        QTest::newRow("http") << "http://127.0.0.1:6818/a.asp?x=1"
                              << "http://127.0.0.1:6818/a.asp?x=1";
        QTest::newRow("https") << "https://example.test/page"
                               << "https://example.test/page";
        // The scheme is matched without regard to case and handed on in lower case.
        QTest::newRow("upper-case scheme") << "HTTP://example.test/"
                                           << "http://example.test/";
        QTest::newRow("blanks around") << "  http://example.test/x  "
                                       << "http://example.test/x";
        QTest::newRow("tab and line break around") << "\thttps://example.test/x\r\n"
                                                   << "https://example.test/x";
        QTest::newRow("host and port without scheme")
            << "127.0.0.1:6818/tv_iis_tessavane_com/a.mp4"
            << "http://127.0.0.1:6818/tv_iis_tessavane_com/a.mp4";
        // By syntax alone localhost: could be a scheme. It has to be read as a host with a port,
        // while the javascript:0/ and file:0/ rows further down have the same shape and must be
        // refused.
        QTest::newRow("named host and port without scheme") << "localhost:6818/x"
                                                            << "http://localhost:6818/x";
        QTest::newRow("dotted name and port without scheme") << "media.example:8080"
                                                             << "http://media.example:8080";
        QTest::newRow("host without scheme") << "example.test/x"
                                             << "http://example.test/x";
        QTest::newRow("machine name without port") << "nas/tv/a.mp4"
                                                   << "http://nas/tv/a.mp4";
        // Each bar becomes %7C and the blank %20, while the ?, = and dots that shape the address
        // stay as they are.
        QTest::newRow("the site's bars and blanks, encoded")
            << "127.0.0.1:6818/a.asp?pid=tv|yccloudiis_tv7|127.0.0.1 x"
            << "http://127.0.0.1:6818/a.asp?pid=tv%7Cyccloudiis_tv7%7C127.0.0.1%20x";
        // Characters outside ASCII are percent-encoded from their UTF-8 bytes: 一 becomes
        // %E4%B8%80.
        QTest::newRow("Chinese path, encoded")
            << "http://127.0.0.1/视频/一.mp4"
            << "http://127.0.0.1/%E8%A7%86%E9%A2%91/%E4%B8%80.mp4";
        // The quote leaves as %22, so the result can stand inside a quoted string without ending
        // it.
        QTest::newRow("quote ends nothing") << "http://h.example/a\"b c"
                                            << "http://h.example/a%22b%20c";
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
        // "SCHEME:DIGITS/..." once read as a host and a port.
        QTest::newRow("javascript as host and port") << "javascript:0/alert(1)//"
                                                     << "";
        QTest::newRow("javascript upper case, as host and port") << "JAVASCRIPT:80/alert(1)"
                                                                 << "";
        QTest::newRow("javascript blank-padded, as host and port") << "  javascript:0/x  "
                                                                   << "";
        QTest::newRow("file as host and port") << "file:0/etc/passwd"
                                               << "";
        QTest::newRow("view-source as host and port") << "view-source:0/http://example.test/"
                                                      << "";
        QTest::newRow("drive as host and port") << "C:0/../Windows/win.ini"
                                                << "";
        // Together with the next row this fixes the lower and upper limits of a port: 0 is
        // refused, and so is 65536, one past the largest 16-bit number.
        QTest::newRow("port 0") << "127.0.0.1:0/x"
                                << "";
        QTest::newRow("port too big") << "127.0.0.1:65536/x"
                                      << "";
        // The colon with no digits after it is refused even though the scheme and host are fine.
        QTest::newRow("empty port") << "http://127.0.0.1:/x"
                                    << "";
        QTest::newRow("drive path") << "C:\\Windows\\win.ini"
                                    << "";
        QTest::newRow("share") << "\\\\server\\share\\a.mp4"
                               << "";
        QTest::newRow("backslash in the host") << "http://example.test\\evil/"
                                               << "";
        // What stands before the @ is a user name, so the real host here is evil.example although
        // the text seems to begin with the local address.
        QTest::newRow("user part") << "http://127.0.0.1@evil.example/"
                                   << "";
        QTest::newRow("blank inside the scheme") << "ht tp://example.test/"
                                                 << "";
        QTest::newRow("tab inside the scheme") << "java\tscript:alert(1)"
                                               << "";
        QTest::newRow("line break inside the scheme") << "java\nscript:alert(1)"
                                                      << "";
        // The value is not decoded before the scheme is judged. The next row shows that this holds
        // even where decoding would give http.
        QTest::newRow("percent-encoded scheme") << "%6Aavascript:alert(1)"
                                                << "";
        QTest::newRow("percent-encoded http scheme") << "%68ttp://example.test/"
                                                     << "";
        QTest::newRow("percent-encoded colon") << "javascript%3Aalert(1)"
                                               << "";
        QTest::newRow("percent-encoded slashes") << "http%3A%2F%2Fexample.test/"
                                                 << "";
        QTest::newRow("chrome") << "chrome://settings"
                                << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>"
                              << "";
        QTest::newRow("mailto") << "mailto:someone@example.test"
                                << "";
        QTest::newRow("ftp") << "ftp://example.test/x"
                             << "";
        // http alone is not enough: without both slashes the value is refused and not repaired.
        QTest::newRow("http without slashes") << "http:example.test/x"
                                              << "";
        QTest::newRow("http with one slash") << "http:/example.test/x"
                                             << "";
        QTest::newRow("http without host") << "http:///x"
                                           << "";
        // There is no page to resolve a relative value against, so this form and the three after
        // it are refused.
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
        QFETCH(QString, address);
        const CheckedAddress checked = checkWebAddress(value);
        QCOMPARE(checked.accepted(), !address.isEmpty());
        if (address.isEmpty()) {
            // The refusal message quotes the value as given, so whoever reads it can tell which
            // entry was turned down.
            QCOMPARE(checked.refusal(), refusedAddressText(value));
            QVERIFY(checked.refusal().contains(value));
            try {
                // Asking a refused address for its text throws the same message that refusal()
                // returns, so a caller that forgets accepted() still cannot pass the value on.
                checked.text();
                QFAIL("the value was handed on");
            } catch (const Failure &f) {
                QCOMPARE(f.message(), refusedAddressText(value));
            }
        } else {
            QCOMPARE(checked.text(), address);
            // The readable form names the same address.
            QCOMPARE(QString::fromLatin1(QUrl(checked.readable()).toEncoded()), address);
            QVERIFY(checked.refusal().isEmpty());
        }
    }

    // The system's box for a page: the page that asks, the text, a prompt's text box, and the
    // check box only where the box offers it; the answer is what the user did.
    void pageBoxesOfTheSystem_data()
    {
        // A row with offersStop false must also have tick false: without a check box nothing can
        // be ticked, yet the test compares stopPage with tick.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("offersStop");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("ok");
        QTest::newRow("first alert") << int(ScriptBox::Kind::Alert) << false << false << true;
        // Cancelling does not discard the tick: the answer is expected to say not accepted and
        // stop the page at the same time.
        QTest::newRow("confirm cancelled, ticked")
            << int(ScriptBox::Kind::Confirm) << true << true << false;
        QTest::newRow("prompt typed, ticked")
            << int(ScriptBox::Kind::Prompt) << true << true << true;
        QTest::newRow("prompt typed, not ticked")
            << int(ScriptBox::Kind::Prompt) << true << false << true;
    }
    void pageBoxesOfTheSystem()
    {
        QFETCH(int, kind);
        QFETCH(bool, offersStop);
        QFETCH(bool, tick);
        QFETCH(bool, ok);
        QtDialogs dialogs(u"程序"_s);
        ScriptBox box;
        box.kind = ScriptBox::Kind(kind);
        // The markup is deliberate: the labels must be plain text and show the tags as typed.
        box.text = u"<b>删除</b>这一行？"_s;
        // Set for all three kinds, though only the prompt has a text box to show it in.
        box.defaultValue = u"旧"_s;
        box.origin = u"http://127.0.0.1:6818"_s;
        box.offersStop = offersStop;
        QStringList seen;
        QStringList buttons;
        // Starts at -1 so that a box that was never found fails the comparison below; starting at
        // 0 would pass for the row without a check box.
        int checkBoxes = -1;
        // Read and answered from inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                seen << label->text();
            }
            const QList<QCheckBox *> checks = dialog->findChildren<QCheckBox *>();
            checkBoxes = int(checks.size());
            for (QCheckBox *check : checks) {
                QCOMPARE(check->text(), u"禁止此页再显示对话框"_s);
                check->setChecked(tick);
            }
            // An alert or confirm has no text box, so this loop does nothing for them. In a prompt
            // the old value must already be filled in before it is replaced.
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
                QCOMPARE(edit->text(), u"旧"_s);
                edit->setText(u"新"_s);
            }
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                buttons << button->text();
            ok ? dialog->accept() : dialog->reject();
        });
        // Blocks until the box closes, so the timer has to be set before this call; its lambda
        // runs in the event loop started here and fills seen, buttons and checkBoxes for the
        // checks that follow.
        const ScriptBoxAnswer answer = dialogs.scriptBox(box, u"页面"_s);
        QCOMPARE(checkBoxes, offersStop ? 1 : 0);
        QVERIFY2(seen.contains(u"http://127.0.0.1:6818 上的网页显示："_s),
                 qPrintable(seen.join(u'|')));
        QVERIFY(seen.contains(box.text));
        QCOMPARE(buttons.size(), box.kind == ScriptBox::Kind::Alert ? 1 : 2);
        QCOMPARE(answer.accepted, ok);
        QCOMPARE(answer.stopPage, tick);
        // The typed text comes back from a prompt; the other kinds return an empty value even
        // though a default was set.
        QCOMPARE(answer.value, box.kind == ScriptBox::Kind::Prompt ? u"新"_s : QString());
    }

    void systemStarterRefusesAnEmptyLine()
    {
        SystemProgramStarter starter{DriveC(QStringLiteral("/drive"))};
        // The refusal is a Failure, the type guarded() turns into a message for the user.
        QVERIFY_THROWS_EXCEPTION(Failure, starter.start(QString(), StyleNormal));
    }

    // The low byte of the version is the major number and the high byte the minor one: 0x0900 has
    // low byte 0 and high byte 9 and reads as 0.9, while 0x0001 reads as 1.0. An empty message
    // means usable.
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
        // The version passes here, so the socket count decides; one socket is enough, as the 2.2
        // row shows.
        QTest::newRow("no sockets") << 0x0101 << 0 << "这个系统需要的最少Sockets数为 1";
        QTest::newRow("negative socket count") << 0x0101 << -1 << "这个系统需要的最少Sockets数为 1";
    }
    void socketChecks()
    {
        QFETCH(int, version);
        QFETCH(int, maxSockets);
        QFETCH(QString, message);
        // The function returns no value when the sockets are usable; value_or turns that into the
        // empty text the rows use.
        QCOMPARE(socketCheckMessage(version, maxSockets).value_or(QString()), message);
    }

    void bytes()
    {
        QCOMPARE(hiByte(0x0102), 1);
        QCOMPARE(loByte(0x0102), 2);
        QCOMPARE(hiByte(0xFFFF), 255);
        // Bits above the low byte are dropped: 0x1FF is 511, and 511 - 256 leaves 255.
        QCOMPARE(loByte(0x1FF), 255);
    }

    // Numeric addresses come back as given, and an empty name gives an empty result without an
    // error. The localhost check relies on the host system mapping that name to the IPv4 loopback
    // address.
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
        // The registry is given a way to build the window, not a window, so it can make a new one
        // after the first has been deleted.
        registry.add(QStringLiteral("w"), [&loads] { return new CountingWindow(&loads); });

        SiteWindow *first = registry.show(QStringLiteral("w"));
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->objectName(), QStringLiteral("w"));
        QCOMPARE(registry.show(QStringLiteral("w")), first); // open: to the front, no new Load
        QCOMPARE(loads, 1);

        first->close(); // deleted on close
        // Deletion on close is deferred to the event loop, which this test does not return to, so
        // the pending deletes are delivered by hand. Without this the window could still exist
        // when find() is called.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.find(QStringLiteral("w")));
        QVERIFY(registry.show(QStringLiteral("w")));
        // The second show built a new window and loaded it, taking the count from 1 to 2.
        QCOMPARE(loads, 2);
        QVERIFY(dialogs.shown.isEmpty());
    }

    // The two failures take different ways out: an unknown name is reported in a message and gives
    // null, while a failed load throws to the caller of show().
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
        // A window whose load failed must not stay registered as open, or a later show() would
        // bring up a half-loaded window instead of building a new one.
        QVERIFY(!registry.find(QStringLiteral("bad")));
    }

    // guarded() runs the action and turns what it throws into one message that names the action,
    // so the caller carries on as usual afterwards.
    void guardTurnsFailuresIntoMessages()
    {
        ScriptedDialogs dialogs;
        bool after = false;
        guarded(dialogs, QStringLiteral("MP4"),
                [] { throw Failure(QStringLiteral("数据库断开")); });
        // Exceptions that are not a Failure are caught as well, and their what() text is shown.
        guarded(dialogs, QStringLiteral("下载"), [] { throw std::runtime_error("boom"); });
        guarded(dialogs, QStringLiteral("ok"), [&after] { after = true; });
        QVERIFY(after);
        // Exactly two messages are expected, so the action that succeeded added none.
        QCOMPARE(dialogs.messages(), (QStringList{QStringLiteral("无法完成“MP4”：数据库断开"),
                                                  QStringLiteral("无法完成“下载”：boom")}));
    }

    // Equality is exact: a difference in case, a missing ending or an extra character makes the
    // secrets differ.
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

    // The strings are compared whole, so the order of the keys and their spelling count: the
    // catalogue string writes pwd, the other two PWD.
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
        // Only the password's value is replaced; its key and the other parts stay readable.
        QCOMPARE(maskPassword(s),
                 QStringLiteral(
                     "Driver={sql server};server=d;uid=sa;PWD=******;database=kqserver_data"));
        // Keys are found without regard to case: SERVER finds server=, and pwd below finds PWD=.
        QCOMPARE(connectionStringValue(s, QStringLiteral("SERVER")), QStringLiteral("d"));
        QCOMPARE(connectionStringValue(s, QStringLiteral("pwd")), QStringLiteral("s3cret"));
    }
};

// Supplies main() with an application object, which the dialogs and windows need before any widget
// is created. The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
