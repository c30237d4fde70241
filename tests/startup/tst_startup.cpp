/*
 * Runs the client's startup against temporary folders and checks which window comes first, what
 * state is left and what the user is told. Startup cases prepare the catalogue, create a
 * TestContext, register the windows and write the settings file before they call runMain, which
 * depends on all of these. What the user would see is read from the dialogs the context records.
 * The other tests leave runMain out and call the configuration, password and command-line code
 * directly. Each test builds its own fixtures, so none depends on another having run.
 */
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "catalogue/ConnectionString.h"
#include "core/ClientConfig.h"
#include "platform/CredentialStore.h"
#include "platform/Failure.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

// Every window of this build, with plain stand-ins for any first window not built yet.
void registerAll(AppContext &ctx)
{
    registerWindows(ctx);
    for (const QString &name : {WindowName::Initialisation, WindowName::Settings}) {
        if (!ctx.windows.has(name)) ctx.windows.add(name, [] { return new SiteWindow; });
    }
}

const QByteArray kSettings =
    "localhost|http://media.example|127.0.0.1:6818|user7|/opt/wechat|/opt/qq|localhost\r\n";

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows, and the slot of
// the same name without that ending runs once per row.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Every window name has its window in this build, and nothing else is registered.
    void everyNamedWindowIsRegistered()
    {
        TestContext t;
        registerWindows(*t.ctx);
        QStringList named{
            WindowName::TvPlayer,    WindowName::ServerData,   WindowName::V318Video,
            WindowName::Av2Video,    WindowName::MyMusic,      WindowName::Initialisation,
            WindowName::Settings,    WindowName::TunnelConfig, WindowName::TunnelLauncher,
            WindowName::VideoUpload, WindowName::ServerUpload, WindowName::MusicUpload,
            WindowName::Columns,     WindowName::StatusPage,   WindowName::OfficeLogin,
            WindowName::Hub};
        // The list comparison depends on order, so the expected names are sorted to match what
        // names() returns.
        named.sort();
        QCOMPARE(t.ctx->windows.names(), named);
    }

    void noSettingsFileShowsOnlyTheInitialisationWindow()
    {
        CatalogueFixture catalogue;
        // Nothing writes a settings file on this context's fresh drive. The catalogue does exist,
        // so finding it closed afterwards shows that startup stopped before opening it.
        TestContext t(catalogue.folder());
        registerAll(*t.ctx);
        QCOMPARE(runMain(*t.ctx), FirstWindow::Initialisation);
        QVERIFY(t.ctx->windows.find(WindowName::Initialisation));
        QVERIFY(!t.ctx->windows.find(WindowName::TvPlayer));
        QVERIFY(!t.ctx->catalogue.isOpen());
        // A missing file is not reported as an error, unlike an empty one, which the failure table
        // sends to the message and the Settings window.
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    void successOpensTheTvPlayer()
    {
        // The TV player opens on the real player: the TV server and the media base are a
        // loopback server of the test's own.
        MediaServer server;
        const QString mediaBase = server.base() + QStringLiteral("/media");
        CatalogueFixture catalogue;
        // Both rows replace those written by the fixture's constructor. The new values differ from
        // the defaults and from the settings file, so the checks below show where startup read
        // them.
        catalogue.setClassLink(1381, mediaBase);
        catalogue.setClassLink(1382, QStringLiteral("127.0.0.3"));
        catalogue.setTvIp(server.base().mid(int(qstrlen("http://"))));
        TestContext t(catalogue.folder());
        registerAll(*t.ctx);
        // Needs the context first, because the path of the settings file comes from it.
        t.writeSettings(kSettings);

        QCOMPARE(runMain(*t.ctx), FirstWindow::TvPlayer);
        const AppState &s = t.ctx->state;
        // The file says "localhost", but the state holds the resolved address, which also goes
        // into the connection string and siteHost.
        QCOMPARE(s.serverAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.mediaBaseUrl, mediaBase);
        QCOMPARE(s.dataServerHost, QStringLiteral("127.0.0.3"));
        QCOMPARE(s.homeUserId, QStringLiteral("user7"));
        QCOMPARE(s.weChatCommand, QStringLiteral("/opt/wechat"));
        QCOMPARE(s.qqCommand, QStringLiteral("/opt/qq"));
        // The password part is empty because the embedded backend has none. The string keeps the
        // SQL Server form all the same.
        QCOMPARE(
            s.catalogueConnectionString,
            QStringLiteral(
                "Driver={sql server};server=127.0.0.1;uid=sa;pwd=;database=cloud_tessavane_com"));
        QCOMPARE(s.siteHost, QStringLiteral("127.0.0.1"));
        QVERIFY(t.ctx->windows.find(WindowName::TvPlayer));
        QVERIFY(!t.ctx->windows.find(WindowName::Settings));
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    // The message names the cause: what the settings file lacks or the host that does not
    // resolve, never the stand-in text as if it were a server's name.
    void failuresShowTheMessageThenTheSettingsWindow_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // An SQL statement run on the catalogue before startup; empty leaves the catalogue whole.
        QTest::addColumn<QString>("breakage");
        // Expected state.serverAddress. The first four rows fail before a host is known and expect
        // kUnresolvedHost; the last three resolve "localhost" and fail later, on the catalogue.
        QTest::addColumn<QString>("serverHost");
        QTest::addColumn<QString>("cause"); // part of the message
        QTest::newRow("host does not resolve")
            << QByteArray("no-such-host|m|p|u|w|q|no-such-host\r\n") << "" << kUnresolvedHost
            << "服务器IP/域名“no-such-host”";
        // Without any "|" the text is not taken as a host, although it looks like one, so the
        // message is the same as for an empty file.
        QTest::newRow("file of one field") << QByteArray("just.one.field\r\n") << ""
                                           << kUnresolvedHost << "没有“|”，读不出服务器IP/域名";
        QTest::newRow("empty file")
            << QByteArray() << "" << kUnresolvedHost << "没有“|”，读不出服务器IP/域名";
        // Two blanks count as an empty field. As separators are present, the message points to the
        // first field instead of to a missing "|".
        QTest::newRow("host field empty") << QByteArray("  |m|p|u|w|q|\r\n") << ""
                                          << kUnresolvedHost << "服务器IP/域名（第一项）是空的";
        // The message has to name the Class row that was looked for, so its id is the expected
        // cause.
        QTest::newRow("media link row missing")
            << kSettings << "delete from Class where Classid=1381"
            << "127.0.0.1"
            << "1381";
        QTest::newRow("data server row missing")
            << kSettings << "delete from Class where Classid=1382"
            << "127.0.0.1"
            << "1382";
        // Both Class rows are intact here, so the failure comes only when the TV player loads its
        // articles. It must still end in the Settings window, with no TV player left registered as
        // open.
        QTest::newRow("TV player load fails") << kSettings << "drop table article"
                                              << "127.0.0.1"
                                              << "article";
    }
    void failuresShowTheMessageThenTheSettingsWindow()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, breakage);
        QFETCH(QString, serverHost);
        QFETCH(QString, cause);
        CatalogueFixture catalogue;
        if (!breakage.isEmpty()) catalogue.exec(breakage);
        TestContext t(catalogue.folder());
        // A known contact lets the check below compare the whole fixed start of the message, up to
        // "QQ 123".
        t.ctx->config.setText(ConfigText::OperatorContact, QStringLiteral("QQ 123"));
        registerAll(*t.ctx);
        t.writeSettings(settings);

        QCOMPARE(runMain(*t.ctx), FirstWindow::Settings);
        QCOMPARE(t.ctx->state.serverAddress, serverHost);
        // Guards the first() calls below: QCOMPARE leaves the function on a mismatch, so an empty
        // list is never read.
        QCOMPARE(t.dialogs.shown.size(), 1);
        QCOMPARE(t.dialogs.shown.first().title, QStringLiteral("Error:Data connect"));
        const QString text = t.dialogs.shown.first().text;
        QVERIFY(text.startsWith(
            QStringLiteral("Data can't connect  请重新设置服务器IP/域名 联系开发商 QQ 123")));
        QVERIFY2(text.contains(cause), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("“") + kUnresolvedHost + QStringLiteral("”")),
                 qPrintable(text));
        QVERIFY(t.ctx->windows.find(WindowName::Settings));
        QVERIFY(!t.ctx->windows.find(WindowName::TvPlayer));
    }

    void failureMessageNeverShowsThePassword()
    {
        TestContext t;
        // With the ODBC backend the stored password becomes part of the connection string, which
        // the embedded backend leaves empty.
        t.ctx->config.backend = ClientConfig::Backend::Odbc;
        t.secrets.values.insert(kDatabasePassword, QStringLiteral("Sup3r$ecret"));
        registerAll(*t.ctx);
        t.writeSettings("127.0.0.1|||||\r\n");

        // Opening the catalogue is expected to fail here, which brings the connection string into
        // the message.
        QCOMPARE(runMain(*t.ctx), FirstWindow::Settings);
        const QString text = t.dialogs.shown.first().text;
        QVERIFY2(!text.contains(QStringLiteral("Sup3r$ecret")), qPrintable(text));
        // The key stays readable while the value becomes six asterisks. The password has eleven
        // characters, so its length is not shown either.
        QVERIFY2(text.contains(QStringLiteral("pwd=******")), qPrintable(text));
        // The connection string itself still carries it, as the driver needs it.
        QVERIFY(t.ctx->state.catalogueConnectionString.contains(QStringLiteral("pwd=Sup3r$ecret")));
    }

    void databasePasswordIsAskedOnceMaskedAndStored()
    {
        TestContext t;
        t.ctx->config.backend = ClientConfig::Backend::Odbc;
        // Only one answer is queued, so the second call has to get the password without asking
        // again.
        t.dialogs.inputAnswers.enqueue(QStringLiteral("typed-pw"));
        QCOMPARE(t.ctx->databasePassword(), QStringLiteral("typed-pw"));
        QCOMPARE(t.ctx->databasePassword(), QStringLiteral("typed-pw"));
        QCOMPARE(t.dialogs.shown.size(), 1);
        QVERIFY(t.dialogs.shown.first().masked);
        QCOMPARE(t.secrets.values.value(kDatabasePassword), QStringLiteral("typed-pw"));

        // TestContext selects the embedded backend by default; it gets an empty password and no
        // dialog appears.
        TestContext embedded;
        QCOMPARE(embedded.ctx->databasePassword(), QString());
        QVERIFY(embedded.dialogs.shown.isEmpty());
    }

    void clientConfiguration()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("siteclient.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[catalogue]\nbackend=embedded\nfolder=cat\n[texts]\nSiteName=127.0.0.1:"
                "6818\nTvBanner=演示电视\n");
        // Closing writes out the buffered bytes before load() opens the same path.
        f.close();
        const ClientConfig c = ClientConfig::load(ini);
        QCOMPARE(c.backend, ClientConfig::Backend::Embedded);
        // The relative folder "cat" is resolved against the folder of the ini file, not against
        // the working directory.
        QCOMPARE(c.catalogueFolder, dir.filePath(QStringLiteral("cat")));
        QCOMPARE(c.text(ConfigText::SiteName), QStringLiteral("127.0.0.1:6818"));
        QCOMPARE(c.text(ConfigText::TvBanner), QStringLiteral("演示电视"));
        // A text the file leaves out keeps its default.
        for (ConfigText text : ClientConfig::texts()) {
            if (text != ConfigText::SiteName && text != ConfigText::TvBanner)
                QCOMPARE(c.text(text), ClientConfig::defaultText(text));
        }

        // A missing file is no error and gives the ODBC backend, whereas an unknown backend name,
        // tested next, throws a Failure.
        QCOMPARE(ClientConfig::load(dir.filePath(QStringLiteral("missing.ini"))).backend,
                 ClientConfig::Backend::Odbc);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[catalogue]\nbackend=oracle\n");
        f.close();
        QVERIFY_THROWS_EXCEPTION(Failure, ClientConfig::load(ini));
    }

    // Configured texts are read as text, whatever they hold; one that may not be empty falls
    // back to its default.
    void configuredTexts_data()
    {
        QTest::addColumn<QString>("name");
        // The whole line as it stands in the [texts] section, key included.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text"); // DEFAULT: the text's own default
        // QSettings reads an unquoted value with commas as a list, so these rows check that the
        // text comes back in one piece, blanks included.
        QTest::newRow("comma") << "MusicModeBanner"
                               << QByteArray("MusicModeBanner=音乐, 正在播放MP3,...")
                               << "音乐, 正在播放MP3,...";
        QTest::newRow("comma without blanks")
            << "TvBanner" << QByteArray("TvBanner=a,b,c") << "a,b,c";
        QTest::newRow("blanks around commas")
            << "OperatorContact" << QByteArray("OperatorContact=QQ: 1 ,  微信: 2")
            << "QQ: 1 ,  微信: 2";
        // The outer quotation marks belong to the file's syntax and are not part of the text.
        QTest::newRow("quoted") << "SiteName" << QByteArray("SiteName=\"a, b\"") << "a, b";
        QTest::newRow("semicolon and hash")
            << "TvBanner" << QByteArray("TvBanner=电视; 频道 #1") << "电视; 频道 #1";
        // The test replaces MARKER with a path in its own folder and later checks that no file
        // appeared there. "@Variant(" is the form in which QSettings stores typed values, and it
        // must come back as plain text too.
        QTest::newRow("hostile text stays text")
            << "TvBanner" << QByteArray("TvBanner=$(touch MARKER), @Variant(x)")
            << "$(touch MARKER), @Variant(x)";
        QTest::newRow("empty banner")
            << "MusicModeBanner" << QByteArray("MusicModeBanner=") << "DEFAULT";
        // Three blanks count as empty, so the default applies.
        QTest::newRow("blank banner")
            << "MusicModeBanner" << QByteArray("MusicModeBanner=   ") << "DEFAULT";
        QTest::newRow("empty video tag") << "VideoTag" << QByteArray("VideoTag=") << "DEFAULT";
        QTest::newRow("empty site name") << "SiteName" << QByteArray("SiteName=") << "DEFAULT";
        QTest::newRow("an empty notice may stay empty")
            << "RegistrationNotice" << QByteArray("RegistrationNotice=") << "";
    }
    void configuredTexts()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        const std::optional<ConfigText> named = ClientConfig::textNamed(name);
        QVERIFY(named);
        const ConfigText key = *named;
        if (text == QLatin1String("DEFAULT")) text = ClientConfig::defaultText(key);
        // With an empty default, falling back could not be told from keeping the empty text.
        QVERIFY(!ClientConfig::defaultText(key).isEmpty());
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("marker"));
        // The path goes into both the input line and the expected text, so the two still match.
        line.replace("MARKER", marker.toUtf8());
        text.replace(QStringLiteral("MARKER"), marker);
        const QString ini = dir.filePath(QStringLiteral("siteclient.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The tested line stands between the backend and AvTag. Both are checked after loading, to
        // show that an odd value does not disturb its neighbours.
        f.write("[catalogue]\nbackend=embedded\n[texts]\n" + line + "\nAvTag=av_x\n");
        f.close();
        const ClientConfig c = ClientConfig::load(ini);
        QCOMPARE(c.text(key), text);
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(c.text(ConfigText::AvTag), QStringLiteral("av_x"));
        QCOMPARE(c.backend, ClientConfig::Backend::Embedded);
        // Set from code, the same rule holds.
        const QList<ConfigText> required{ConfigText::MusicModeBanner, ConfigText::VideoTag,
                                         ConfigText::AvTag, ConfigText::SiteName};
        ClientConfig set;
        // For a required text such as VideoTag this gives the default again; for TvBanner it
        // leaves the text empty.
        set.setText(key, QString());
        QCOMPARE(set.text(key),
                 required.contains(key) ? ClientConfig::defaultText(key) : QString());
    }

    // The README's table of configured texts is the defaults table, row for row.
    void readmeListsEveryTextWithItsDefault()
    {
        // The README is looked for two levels above the folder named by SITE_TESTDATA, so that
        // variable must be set.
        QFile readme(qEnvironmentVariable("SITE_TESTDATA") + QStringLiteral("/../../README.md"));
        QVERIFY2(readme.open(QIODevice::ReadOnly), qPrintable(readme.fileName()));
        const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
        qsizetype row = lines.indexOf(QStringLiteral("| Key | Default | Used for |"));
        QVERIFY(row >= 0);
        row += 2; // the header's rule
        for (ConfigText text : ClientConfig::texts()) {
            QVERIFY2(row < lines.size(), qPrintable(ClientConfig::keyOf(text)));
            // A row "| key | default | use |" splits into five cells, the first and last of them
            // empty. A "|" inside a default would add a cell and fail the size check.
            const QStringList cells = lines.at(row++).split(QLatin1Char('|'));
            QVERIFY2(cells.size() == 5, qPrintable(lines.at(row - 1)));
            QCOMPARE(cells.at(1).trimmed(),
                     QLatin1Char('`') + ClientConfig::keyOf(text) + QLatin1Char('`'));
            QCOMPARE(cells.at(2).trimmed(), ClientConfig::defaultText(text).trimmed());
        }
        // The row index now stands just past the last expected row, so another line starting with
        // "|" is one too many.
        QVERIFY2(row == lines.size() || !lines.at(row).startsWith(QLatin1Char('|')),
                 "the README lists a text the code does not have");
    }

    void commandLine()
    {
        QString error;
        // The first entry is the program's name, as in argv, and is not read as an option.
        const auto o =
            parseCommandLine({"siteclient", "--drive-c", "/d", "--config", "/c.ini"}, &error);
        QVERIFY(o);
        QCOMPARE(o->configFile, QStringLiteral("/c.ini"));
        // The drive option is compared only off Windows.
        if (!DriveC::isWindows()) QCOMPARE(o->driveC, QStringLiteral("/d"));
        // A failed parse gives no options and puts the reason in error. An option without its
        // value, tested last, fails as well.
        QVERIFY(!parseCommandLine({"siteclient", "--bogus"}, &error));
        QVERIFY(error.contains(QStringLiteral("--bogus")));
        QVERIFY(!parseCommandLine({"siteclient", "--config"}, &error));
    }
};

// Supplies main() with the application object that the windows need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
