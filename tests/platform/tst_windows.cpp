// What only Windows does: drive C is the real C:\, the settings file and the tunnel file are in
// the system's ANSI code page (run with code page 936, as on a Chinese Windows) and a save keeps
// the file's attributes, started programs go through CreateProcess with the window style asked
// for, host names resolve through Winsock's wide call, and my music's drive box holds every drive
// Windows reports. Programs are really started here, but only the harmless stand-in built beside this
// test (standin.cpp), copied under the names the client starts.

#include "core/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/DriveC.h"
#include "platform/Failure.h"
#include "platform/HostLookup.h"
#include "platform/ProgramStarter.h"
#include "players/LocalPlayList.h"
#include "support/TestDoubles.h"
#include "tunnel/FrpcIni.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the stand-in wrote about its start.
struct StandInRecord
{
    QString commandLine;
    QStringList arguments;
    QString show;
    int console = 0; // programs attached to the stand-in's console
};

StandInRecord readRecord(const QString &path)
{
    QStringList lines = QString::fromUtf8(fileBytes(path)).split(u'\n');
    StandInRecord r;
    if (lines.size() < 4) return r;
    r.commandLine = lines.takeFirst();
    const int count = lines.takeFirst().toInt();
    for (int i = 0; i < count && !lines.isEmpty(); ++i)
        r.arguments << lines.takeFirst();
    if (!lines.isEmpty()) r.show = lines.takeFirst();
    if (!lines.isEmpty()) r.console = lines.takeFirst().mid(8).toInt();
    return r;
}

const QByteArray kProgrammeGbk("\xBD\xDA\xC4\xBF"); // "节目" in code page 936
const QByteArray kCloudGbk("\xD4\xC6");             // "云"

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void driveCIsTheRealDriveC();

    void settingsFileIsWrittenInTheAnsiCodePage();
    void settingsFileRefusesWhatTheCodePageCannotHold_data();
    void settingsFileRefusesWhatTheCodePageCannotHold();
    void tunnelFileIsWrittenInTheAnsiCodePage();
    void tunnelFileRefusesWhatTheCodePageCannotHold_data();
    void tunnelFileRefusesWhatTheCodePageCannotHold();
    void aSaveKeepsTheFilesAttributes_data();
    void aSaveKeepsTheFilesAttributes();

    void startedProgramGetsTheWindowStyle_data();
    void startedProgramGetsTheWindowStyle();
    void pathWithSpacesRunsAsWindowsRunsIt();
    void explorerGetsTheAddressAsOneArgument();
    void tunnelClientRunsThroughTheInterpreterWithAConsole();

    void hostLookupGoesThroughWinsock();
    void hostLookupFindsAChineseName();

    void driveBoxHoldsEveryDriveWindowsReports();

private:
    // Starts the command line with the real starter and waits for the stand-in's record.
    StandInRecord startAndRecord(const QString &commandLine, int style);

    QTemporaryDir m_dir;
    QString m_standIn;
    QString m_record;
    QStringList m_copies;
};

void TestWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The code page comes from the locale Wine runs in (LANG=zh_CN.UTF-8) or a Chinese Windows.
    QCOMPARE(GetACP(), 936u);
    m_standIn = QCoreApplication::applicationDirPath() + u"/siteclient-standin.exe"_s;
    QVERIFY2(QFile::exists(m_standIn), qPrintable(m_standIn));
    m_record = QDir::toNativeSeparators(m_dir.filePath(u"record.txt"_s));
    qputenv("SITE_STANDIN_OUT", m_record.toLocal8Bit());
}

void TestWindows::cleanup()
{
    QFile::remove(m_record);
    for (const QString &copy : std::as_const(m_copies))
        QFile::remove(copy);
    m_copies.clear();
}

StandInRecord TestWindows::startAndRecord(const QString &commandLine, int style)
{
    QFile::remove(m_record);
    SystemProgramStarter starter{DriveC(DriveC::defaultRoot())};
    try {
        starter.start(commandLine, style);
    } catch (const Failure &f) {
        qWarning("start failed: %s", qPrintable(f.message()));
        return {};
    }
    if (!QTest::qWaitFor([this] { return QFile::exists(m_record); }, 60000)) return {};
    return readRecord(m_record);
}

void TestWindows::driveCIsTheRealDriveC()
{
    QCOMPARE(DriveC::defaultRoot(), u"C:/"_s);
    const DriveC drive(DriveC::defaultRoot());
    QCOMPARE(drive.path(SettingsFile::kWindowsPath), u"C:/servertemptv.txt"_s);
    QCOMPARE(drive.path(FrpcIni::kWindowsPath), u"C:/frpc.ini"_s);
    QCOMPARE(drive.path(u"c:\\frpc.exe"_s), u"C:/frpc.exe"_s);
    // The same file as the system's own name for it.
    wchar_t system[MAX_PATH] = {};
    QVERIFY(GetSystemDirectoryW(system, MAX_PATH) > 0);
    const QString systemDir = QString::fromWCharArray(system);
    QVERIFY2(systemDir.startsWith(u"C:\\"_s, Qt::CaseInsensitive), qPrintable(systemDir));
    QVERIFY(QFileInfo(drive.path(u"c:\\"_s) + systemDir.mid(3)).isDir());
}

void TestWindows::settingsFileIsWrittenInTheAnsiCodePage()
{
    const SettingsFile file(m_dir.filePath(u"servertemptv.txt"_s));
    file.writeLine({u"127.0.0.1"_s, u"节目"_s, u"sa"_s, u" 云 "_s, u"kqserver"_s, u"1"_s});
    const QByteArray expected =
        "127.0.0.1|" + kProgrammeGbk + "|sa|" + kCloudGbk + "|kqserver|1|127.0.0.1\r\n";
    QCOMPARE(fileBytes(file.path()), expected);
    QCOMPARE(file.readFields(), (QStringList{u"127.0.0.1"_s, u"节目"_s, u"sa"_s, u"云"_s,
                                             u"kqserver"_s, u"1"_s, u"127.0.0.1"_s}));

    // A file an editor wrote in the code page reads as that text.
    QFile edited(file.path());
    QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("10.0.0.2|" + kCloudGbk + kProgrammeGbk + "|a|b|c|d|10.0.0.2\r\n");
    edited.close();
    QCOMPARE(file.readFields().value(1), u"云节目"_s);
}

void TestWindows::settingsFileRefusesWhatTheCodePageCannotHold_data()
{
    QTest::addColumn<QString>("value");
    // Hangul is not in code page 936; "ä" would be written as a look-alike "a".
    QTest::newRow("hangul") << u"한국"_s;
    QTest::newRow("umlaut") << u"Bär"_s;
    QTest::newRow("outside the plane") << u"节目\U0001F600"_s;
}

void TestWindows::settingsFileRefusesWhatTheCodePageCannotHold()
{
    QFETCH(QString, value);
    const SettingsFile file(m_dir.filePath(u"refused.txt"_s));
    file.writeLine({u"127.0.0.1"_s, u"节目"_s, u"sa"_s, u"pw"_s, u"kqserver"_s, u"1"_s});
    const QByteArray before = fileBytes(file.path());
    QVERIFY(SettingsFile::isUnsafeValue(value));
    QVERIFY(!SettingsFile::isUnsafeValue(u"节目"_s));
    QVERIFY_THROWS_EXCEPTION(
        Failure, file.writeLine({u"127.0.0.1"_s, value, u"sa"_s, u"pw"_s, u"kqserver"_s, u"1"_s}));
    QCOMPARE(fileBytes(file.path()), before);
}

void TestWindows::tunnelFileIsWrittenInTheAnsiCodePage()
{
    const FrpcIni ini(m_dir.filePath(u"frpc.ini"_s));
    FrpcValues values;
    values[FrpcValues::kServerAddr] = u"127.0.0.1"_s;
    values[FrpcValues::kServerPort] = u"7000"_s;
    values[FrpcValues::kToken] = u"节目云"_s;
    ini.write(values);
    const QByteArray bytes = fileBytes(ini.path());
    QVERIFY2(bytes.contains("\r\ntoken =" + kProgrammeGbk + kCloudGbk + "\r\n"), bytes.constData());
    QVERIFY(bytes.startsWith("[common]\r\nserver_addr =127.0.0.1\r\n"));
    QCOMPARE(ini.read().values[FrpcValues::kToken], std::optional<QString>(u"节目云"_s));
}

void TestWindows::tunnelFileRefusesWhatTheCodePageCannotHold_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("hangul") << u"한국"_s;
    QTest::newRow("umlaut") << u"Bär"_s;
}

void TestWindows::tunnelFileRefusesWhatTheCodePageCannotHold()
{
    QFETCH(QString, value);
    QCOMPARE(FrpcIni::check(FrpcValues::kToken, value), FrpcRefusal::NotWritable);
    QCOMPARE(FrpcIni::check(FrpcValues::kToken, u"节目"_s), FrpcRefusal::None);
    const FrpcIni ini(m_dir.filePath(u"refused.ini"_s));
    FrpcValues values;
    values[FrpcValues::kToken] = value;
    QVERIFY_THROWS_EXCEPTION(Failure, ini.write(values));
    QVERIFY(!ini.exists());
}

void TestWindows::aSaveKeepsTheFilesAttributes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refused"); // the folder refuses new files: the file is rewritten
    QTest::newRow("settings, replaced") << u"settings"_s << false;
    QTest::newRow("tunnel, replaced") << u"tunnel"_s << false;
    QTest::newRow("settings, rewritten in place") << u"settings"_s << true;
}

void TestWindows::aSaveKeepsTheFilesAttributes()
{
    // As an editor's save: the new contents take the old file's attributes (and security, which
    // Wine does not keep), as ReplaceFileW gives them.
    QFETCH(QString, kind);
    QFETCH(bool, refused);
    const QString path = m_dir.filePath(kind == u"settings"_s ? u"kept.txt"_s : u"kept.ini"_s);
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("old|||||\r\n");
    old.close();
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    QVERIFY(SetFileAttributesW(native.c_str(), attributes));
    QCOMPARE(GetFileAttributesW(native.c_str()) & attributes, attributes);
    QTemporaryDir kept;
    setKeptCopiesFolder(kept.path());
    if (refused) refuseNewFilesIn(m_dir.path());
    const auto lift = qScopeGuard([&] {
        refuseNewFilesIn({});
        SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    });
    if (kind == u"settings"_s) {
        SettingsFile(path).writeLine({u"new"_s, u""_s, u""_s, u""_s, u""_s, u""_s});
        QCOMPARE(SettingsFile(path).readFields().value(0), u"new"_s);
    } else {
        FrpcValues values;
        values[FrpcValues::kServerAddr] = u"127.0.0.1"_s;
        FrpcIni(path).write(values);
        QVERIFY(fileBytes(path).startsWith("[common]\r\nserver_addr =127.0.0.1\r\n"));
    }
    QCOMPARE(GetFileAttributesW(native.c_str()) & attributes, attributes);
    // No temporary is left beside it.
    QCOMPARE(QDir(m_dir.path())
                 .entryList({QFileInfo(path).fileName() + u'*'}, QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

void TestWindows::startedProgramGetsTheWindowStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("show");
    QTest::newRow("normal") << int(StyleNormal) << u"show=%1"_s.arg(SW_SHOWNORMAL);
    QTest::newRow("minimised") << int(StyleMinimised) << u"show=%1"_s.arg(SW_SHOWMINIMIZED);
    QTest::newRow("maximised") << int(StyleMaximised) << u"show=%1"_s.arg(SW_SHOWMAXIMIZED);
    QTest::newRow("hidden") << int(StyleHidden) << u"show=%1"_s.arg(SW_HIDE);
    QTest::newRow("program's own") << int(StyleDefault) << u"show=none"_s;
}

void TestWindows::startedProgramGetsTheWindowStyle()
{
    QFETCH(int, style);
    QFETCH(QString, show);
    const QString program = QDir::toNativeSeparators(m_standIn);
    const StandInRecord r = startAndRecord(u"\"%1\" first second"_s.arg(program), style);
    QCOMPARE(r.show, show);
    QCOMPARE(r.arguments, (QStringList{u"first"_s, u"second"_s}));
}

void TestWindows::pathWithSpacesRunsAsWindowsRunsIt()
{
    // Like "C:\Program Files (x86)\Tencent\WeChat\WeChat.exe", unquoted.
    QVERIFY(QDir(m_dir.path()).mkpath(u"Program Files (x86)/Ten cent"_s));
    const QString copy = m_dir.filePath(u"Program Files (x86)/Ten cent/We Chat.exe"_s);
    QVERIFY(QFile::copy(m_standIn, copy));
    m_copies << copy;
    const QString line = QDir::toNativeSeparators(copy) + u" -login 甲"_s;
    const StandInRecord r = startAndRecord(line, StyleNormal);
    QCOMPARE(r.arguments, (QStringList{u"-login"_s, u"甲"_s}));
    QCOMPARE(r.show, u"show=%1"_s.arg(SW_SHOWNORMAL));
}

void TestWindows::explorerGetsTheAddressAsOneArgument()
{
    // Windows looks for a program named without a folder in the starting program's own folder
    // first, so the stand-in copied there is the explorer.exe that runs.
    const QString copy = QCoreApplication::applicationDirPath() + u"/explorer.exe"_s;
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_standIn, copy));
    m_copies << copy;
    const QString marker = m_dir.filePath(u"marker"_s);
    const QString address = u"http://127.0.0.1:8080/节目 单?a=1&b=$(touch %1)"_s.arg(marker);
    const StandInRecord r = startAndRecord(u"explorer.exe "_s + address, StyleMinimised);
    QCOMPARE(r.arguments, QStringList{address});
    QCOMPARE(r.show, u"show=%1"_s.arg(SW_SHOWMINIMIZED));
    QVERIFY(!QFile::exists(marker));
}

void TestWindows::tunnelClientRunsThroughTheInterpreterWithAConsole()
{
    // The launcher's line with the stand-in as the tunnel client and the spaces kept.
    const QString copy = m_dir.filePath(u"frpc.exe"_s);
    QVERIFY(QFile::copy(m_standIn, copy));
    m_copies << copy;
    const QString ini = QDir::toNativeSeparators(m_dir.filePath(u"frpc.ini"_s));
    const QString line = u"cmd.exe /c %1 -c   %2"_s.arg(QDir::toNativeSeparators(copy), ini);
    const StandInRecord r = startAndRecord(line, StyleDefault);
    QCOMPARE(r.arguments, (QStringList{u"-c"_s, ini}));
    QVERIFY2(r.commandLine.endsWith(u" -c   "_s + ini), qPrintable(r.commandLine));
    // Run by the interpreter, in the console the two of them share. (Whether that console shows a
    // window cannot be seen without a desktop.)
    QCOMPARE(r.console, 2);
}

void TestWindows::hostLookupGoesThroughWinsock()
{
    ScriptedDialogs dialogs;
    QVERIFY(startSockets(dialogs));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(resolveHost(u"127.0.0.1"_s), u"127.0.0.1"_s);
    QCOMPARE(resolveHost(u"localhost"_s), u"127.0.0.1"_s);
    QCOMPARE(resolveHost(u"no-such-host.invalid"_s), QString());
}

void TestWindows::hostLookupFindsAChineseName()
{
    // with-hosts.sh gives the test a hosts file of its own, where 测试主机 has the address in
    // SITE_HOSTS_ADDRESS. The name stands here, not in the environment: what reaches a Windows
    // program's environment from outside is read in its code page.
    const QString address = qEnvironmentVariable("SITE_HOSTS_ADDRESS");
    if (address.isEmpty())
        QSKIP("no hosts file of the test's own names a Chinese host here (with-hosts.sh needs "
              "root for its mount namespace)");
    ScriptedDialogs dialogs;
    QVERIFY(startSockets(dialogs));
    QCOMPARE(resolveHost(u"测试主机"_s), address);
}

void TestWindows::driveBoxHoldsEveryDriveWindowsReports()
{
    QStringList reported;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (letters & (DWORD(1) << i)) reported << QString(QChar(u'A' + i)) + u":/"_s;
    }
    QVERIFY(reported.contains(u"C:/"_s));
    // Wine maps the host's root to Z:.
    using WineVersion = const char *(*)();
    const auto wine = reinterpret_cast<WineVersion>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    if (wine) QVERIFY2(reported.contains(u"Z:/"_s), qPrintable(reported.join(u' ')));

    ScriptedPlayer player;
    ScriptedDialogs dialogs;
    LocalPlayList list(player, dialogs);
    auto *box = list.findChild<QComboBox *>(u"Drive1"_s);
    QVERIFY(box);
    QStringList roots;
    for (int i = 0; i < box->count(); ++i) {
        const QString root = box->itemData(i).toString();
        roots << root;
        // As a drive list box shows it: "c:" and the label in brackets, when it has one.
        const QString text = box->itemText(i);
        QVERIFY2(text == root.left(2).toLower() ||
                     (text.startsWith(root.left(2).toLower() + u" ["_s) && text.endsWith(u']')),
                 qPrintable(text));
    }
    QCOMPARE(roots, reported);
    // The tree starts on drive C; choosing another drive shows its root.
    QCOMPARE(box->currentData().toString(), u"C:/"_s);
    const int last = box->count() - 1;
    box->setCurrentIndex(last);
    emit box->activated(last);
    QCOMPARE(list.folder(), reported.last());
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
