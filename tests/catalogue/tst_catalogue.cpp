/*
 * Tests the catalogue connection from the connection string to the rows: which files open, how the
 * journal mode is switched, how passwords are quoted and masked, and how an open connection copes
 * with a file replaced beneath it. Most tests create a CatalogueFixture, open a Connection on its
 * folder and compare what the two see, so that a write is confirmed from outside the connection
 * that made it. The last two go through ODBC and depend on their order, because they share the
 * process's driver list. Failures are expected as Failure exceptions.
 */
#include "catalogue/Connection.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/Dialect.h"
#include "catalogue/EmbeddedSchema.h"
#include "catalogue/SiteRows.h"
#include "platform/Failure.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <cstdio>

using namespace site;
using namespace site::test;

namespace {

// The flag selects the embedded SQLite files, and the folder is where they are looked for.
CatalogueBackend embedded(const QString &folder)
{
    return CatalogueBackend{true, folder};
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void embeddedOpensOnlyExistingDatabases_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("opens");
        QTest::newRow("present") << "127.0.0.1"
                                 << "cloud_tessavane_com" << true;
        QTest::newRow("unknown server") << "127.0.0.9"
                                        << "cloud_tessavane_com" << false;
        QTest::newRow("unresolved host") << "主机名不能被解释"
                                         << "cloud_tessavane_com" << false;
        QTest::newRow("missing database file") << "127.0.0.1"
                                               << "kqserver_data" << false;
        // The server name becomes part of the file's path, so a name that climbs out of the folder
        // must be refused like an unknown one.
        QTest::newRow("path in the server name") << "../127.0.0.1"
                                                 << "cloud_tessavane_com" << false;
    }
    void embeddedOpensOnlyExistingDatabases()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(bool, opens);
        CatalogueFixture fixture;
        // Both places are filled in one pass, so a percent sign in the server name can't disturb
        // the database name.
        const QString cs = QStringLiteral("Driver={sql server};server=%1;uid=sa;pwd=x;database=%2")
                               .arg(server, database);
        Connection c;
        if (opens) {
            c.open(cs, embedded(fixture.folder()));
            QVERIFY(c.isOpen());
            QCOMPARE(c.dialect(), Dialect::Sqlite);
        } else {
            QVERIFY_THROWS_EXCEPTION(Failure, c.open(cs, embedded(fixture.folder())));
            QVERIFY(!c.isOpen());
            // Opening never creates what is missing.
            QVERIFY(!QFileInfo::exists(Connection::embeddedPath(cs, fixture.folder())));
        }
    }

    // The driver loaded ahead on a worker leaves no connection of its own behind, and the
    // window thread's opening then works as before.
    void driverLoadedOnAWorker()
    {
        CatalogueFixture fixture;
        // Taken before the worker runs, so that a connection name left behind by loadDriver()
        // shows up as a difference.
        const QStringList before = QSqlDatabase::connectionNames();
        QThread *worker = QThread::create([&fixture] {
            Connection::loadDriver(embedded(fixture.folder()));
            // The backend that isn't embedded is loaded as well. No server is set up for the test,
            // so loading must manage without one.
            Connection::loadDriver(CatalogueBackend{false, QString()});
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(QSqlDatabase::connectionNames(), before);
        QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
        // Row 1381 is part of every new fixture, so a count of 1 proves that the right file was
        // opened and read.
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from class where classid=?"), {1381}).toInt(),
            1);
    }

    // Switching a file to WAL syncs all of it to disk, and a file just copied in (a restore)
    // may hold a great deal not written yet: the workers switch it, the interface thread never.
    void onlyWorkersSwitchTheFileToWal()
    {
        CatalogueFixture fixture;
        const QString mode = QStringLiteral("pragma journal_mode");
        // The fixture starts in "delete" mode, so a later "wal" must come from one of the openings
        // below.
        QCOMPARE(fixture.scalar(mode).toString(), QStringLiteral("delete"));
        const QString source = catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
        {
            // The inner scope closes this connection before the worker opens the file.
            Connection onInterface;
            onInterface.open(source, embedded(fixture.folder()));
            QCOMPARE(onInterface.scalar(mode).toString(), QStringLiteral("delete"));
        }
        QString workerSaw;
        QThread *worker = QThread::create([&] {
            Connection c;
            c.open(source, embedded(fixture.folder()));
            // Asked on the worker's own connection, straight after its opening; the text is read
            // once wait() has returned.
            workerSaw = c.scalar(mode).toString();
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(workerSaw, QStringLiteral("wal"));
        Connection after;
        // WAL mode is stored in the file itself, so a connection on the interface thread finds it
        // without having switched anything.
        after.open(source, embedded(fixture.folder()));
        QCOMPARE(after.scalar(mode).toString(), QStringLiteral("wal"));
    }

    void statementsWithParameters()
    {
        CatalogueFixture fixture;
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));

        // Names in another letter case reach the same columns.
        QCOMPARE(c.scalar(QStringLiteral("select linkurl from class where classid=?"), {1381})
                     .toString(),
                 QStringLiteral("http://127.0.0.1:6818"));
        // The name holds a quote and a second statement. Sent as a parameter it is mere text: it
        // comes back whole and the table is still there to be queried.
        c.exec(QStringLiteral("insert into Class (Classid, ParentID, ClassName) values (?, ?, ?)"),
               {2001, 1387, QStringLiteral("播放源'; drop table Class; --")});
        QCOMPARE(c.scalar(QStringLiteral("select ClassName from Class where ParentID=?"), {1387})
                     .toString(),
                 QStringLiteral("播放源'; drop table Class; --"));
        // No row is an error for scalar(), not an empty value, so callers can tell a missing row
        // from an empty field.
        QVERIFY_THROWS_EXCEPTION(
            Failure, c.scalar(QStringLiteral("select LinkUrl from Class where Classid=?"), {9999}));
        QVERIFY_THROWS_EXCEPTION(Failure, c.exec(QStringLiteral("select nothing from nowhere")));

        QStringList names;
        fixture.addFeatured(3, QStringLiteral("纪录片"));
        fixture.addFeatured(5, QStringLiteral("电影"));
        // The walk hands over one record per row in the statement's order, so pid 3 comes before
        // pid 5. "TITLE" finds the column title because record field names ignore letter case.
        c.walk(QStringLiteral("select pid, title from Performance where title15 = ? order by pid"),
               {QStringLiteral("tvzhongk开放目录")}, [&names](const QSqlRecord &r) {
                   names << r.value(QStringLiteral("TITLE")).toString();
               });
        QCOMPARE(names, (QStringList{QStringLiteral("纪录片"), QStringLiteral("电影")}));
    }

    // Passwords that a plain key=value would break: the driver gets the whole password, the
    // shown string none of it.
    void passwordInTheConnectionString_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("quoted");
        // A password without special characters goes in bare, as does the single letter below. A
        // semicolon, a brace or an outer blank calls for enclosing braces.
        QTest::newRow("plain") << "Pa55word"
                               << "Pa55word";
        QTest::newRow("semicolon") << "pw1;SECRETTAIL"
                                   << "{pw1;SECRETTAIL}";
        // Inside the braces each closing brace is doubled: {x}y} becomes {x}}y}}, and the
        // enclosing pair makes it {{x}}y}}}.
        QTest::newRow("braces") << "{x}y}"
                                << "{{x}}y}}}";
        QTest::newRow("blanks around") << " spaced pw "
                                       << "{ spaced pw }";
        QTest::newRow("one letter") << "a"
                                    << "a";
        // Left bare, the part after the semicolon would be read as a server setting of its own.
        QTest::newRow("looks like a key") << "x;server=evil"
                                          << "{x;server=evil}";
    }
    void passwordInTheConnectionString()
    {
        QFETCH(QString, password);
        QFETCH(QString, quoted);
        const QString cs = catalogueConnectionString(QStringLiteral("127.0.0.1"), password);
        QCOMPARE(cs, QStringLiteral("Driver={sql server};server=127.0.0.1;uid=sa;pwd=") + quoted +
                         QStringLiteral(";database=cloud_tessavane_com"));
        // Reading undoes the quoting, and the key is found whatever its letter case.
        QCOMPARE(connectionStringValue(cs, QStringLiteral("PWD")), password);
        QCOMPARE(connectionStringValue(cs, QStringLiteral("server")), QStringLiteral("127.0.0.1"));
        QCOMPARE(connectionStringValue(cs, QStringLiteral("database")),
                 QStringLiteral("cloud_tessavane_com"));
        // The mask has six stars whatever the password, so the shown string doesn't give its
        // length away either.
        QCOMPARE(maskPassword(cs), QStringLiteral("Driver={sql server};server=127.0.0.1;uid=sa;"
                                                  "pwd=******;database=cloud_tessavane_com"));
        // A driver quoting the string back is masked by its pairs; its own words stay whole.
        const QString said = QStringLiteral("[unixODBC]Login failed for user 'sa' (") + cs +
                             QStringLiteral(")\nSQLDriverConnect: state 28000");
        // With the password "a", replacing it wherever it occurs would also blank letters in
        // "Login failed". Masking the pwd pair leaves the driver's words as they were.
        QCOMPARE(maskPasswordsInText(said),
                 QStringLiteral("[unixODBC]Login failed for user 'sa' (") + maskPassword(cs) +
                     QStringLiteral(")\nSQLDriverConnect: state 28000"));
    }

    // The catalogue file deleted and put back: the next statement reaches the new file.
    void reopensAfterAFailure()
    {
        CatalogueFixture fixture;
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        // The bytes are kept in memory and written back under the same name, which makes a new
        // file with equal content.
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        // On Unix a removed file lives on for whoever has it open, so without a reopening the
        // connection would go on writing to a file that no longer has a name.
        QVERIFY(QFile::remove(fixture.path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QString update = QStringLiteral("update Class set LinkUrl=? where Classid=1382");
        // The first statement after the swap must find the new file by itself, since open() isn't
        // called again.
        c.exec(update, {QStringLiteral("first")});
        QVERIFY(c.isOpen());
        QCOMPARE(
            c.scalar(QStringLiteral("select LinkUrl from Class where Classid=1382")).toString(),
            QStringLiteral("first"));
        // A second round shows that the connection stays usable after it has changed files.
        c.exec(update, {QStringLiteral("second")});
        QCOMPARE(
            c.scalar(QStringLiteral("select LinkUrl from Class where Classid=1382")).toString(),
            QStringLiteral("second"));
    }

    // The key rows by name: each name reaches its own row, writes land where reads look, and a
    // missing switch row reads as null while a missing address row is an error. The rows are
    // set up and read back by number: this is where the names are held to the numbers.
    void keyRowsByName()
    {
        CatalogueFixture fixture;
        fixture.setClassLink(1380, QStringLiteral("status"));
        fixture.setClassLink(1383, QStringLiteral("music"));
        fixture.setClassLink(949, QStringLiteral("开放"));
        // Row 1387 is the parent under which the walk further down looks for TV servers.
        fixture.setClassLink(1387, QString(), 0);
        fixture.setClassLink(7, QString(), 1387, QStringLiteral("电视一"));
        // This row hangs under another parent, 1073, so it must not turn up among the TV servers.
        fixture.setClassLink(8, QString(), 1073, QStringLiteral("v318 类"));
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
        const SiteRows rows(c);
        QCOMPARE(rows.statusPageBase().toString(), QStringLiteral("status"));
        QCOMPARE(rows.musicSiteAddress().toString(), QStringLiteral("music"));
        QCOMPARE(rows.favouritesSwitch().toString(), QStringLiteral("开放"));
        QVERIFY(rows.typeFilter().isNull());

        rows.setMediaBaseUrl(QStringLiteral("http://media"));
        rows.setDataServerHost(QStringLiteral("data-host"));
        QCOMPARE(rows.mediaBaseUrl().toString(), QStringLiteral("http://media"));
        QCOMPARE(rows.dataServerHost().toString(), QStringLiteral("data-host"));
        // Read through the fixture by number, which shows that the setter wrote row 1381 and not
        // just a row its own getter agrees on.
        QCOMPARE(fixture.scalar(QStringLiteral("select LinkUrl from Class where Classid=1381")),
                 QVariant(QStringLiteral("http://media")));

        QCOMPARE(rows.tvRowCount(), 0);
        // Without a TV row the address is an error, so callers can't go on with an empty one.
        QVERIFY_THROWS_EXCEPTION(Failure, rows.tvIp());
        rows.addTvRow(QStringLiteral("10.0.0.9"));
        rows.updateTvRow(QStringLiteral("10.0.0.8"), QStringLiteral("备注"));
        // Still one row after an add and an update: the update changed the existing row instead of
        // adding a second.
        QCOMPARE(rows.tvRowCount(), 1);
        QCOMPARE(rows.tvIp().toString(), QStringLiteral("10.0.0.8"));
        QCOMPARE(rows.tvNote().toString(), QStringLiteral("备注"));

        QStringList servers;
        rows.walkTvServers([&](const QSqlRecord &r) {
            servers << r.value(QStringLiteral("ClassName")).toString();
        });
        QCOMPARE(servers, QStringList{QStringLiteral("电视一")});
        // The text is compared to the last blank, so a change in spacing fails here too.
        // ServerDataFeatured appears as its number, 993.
        QCOMPARE(SiteRows::childrenStatement(ClassRow::ServerDataFeatured, 17),
                 QStringLiteral("select top 17 * from Class where  ParentID =993  "));
    }

    // A catalogue file replaced under an open connection (a new file put at its path, as a copy
    // or an update does it) is read anew by the next statement, not through the old file.
    void readsTheFileNowAtItsPath_data()
    {
        QTest::addColumn<bool>("renamedOver");
        // The rename swaps the files in one step. The second way leaves a moment in which the path
        // holds no file at all.
        QTest::newRow("renamed over the old one") << true;
        QTest::newRow("old one deleted, new one written") << false;
    }
    void readsTheFileNowAtItsPath()
    {
        QFETCH(bool, renamedOver);
        CatalogueFixture fixture;
        fixture.setClassLink(1381, QStringLiteral("http://127.0.0.1/old"));
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
        const QString link = QStringLiteral("select LinkUrl from Class where Classid=1381");
        // Reading first makes sure that the connection really has the old file in use before it is
        // replaced.
        QCOMPARE(c.scalar(link).toString(), QStringLiteral("http://127.0.0.1/old"));

#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        CatalogueFixture fresh;
        fresh.setClassLink(1381, QStringLiteral("http://127.0.0.1/new"));
        // The copy is staged in the same folder, because a rename can't move a file from one file
        // system to another.
        const QString staged = fixture.path() + QStringLiteral(".new");
        QVERIFY(QFile::copy(fresh.path(), staged));
        if (renamedOver) {
            // On Unix std::rename replaces an existing target, while QFile::rename refuses to;
            // that is why the other branch removes the old file first.
            QCOMPARE(std::rename(QFile::encodeName(staged).constData(),
                                 QFile::encodeName(fixture.path()).constData()),
                     0);
        } else {
            QVERIFY(QFile::remove(fixture.path()));
            QVERIFY(QFile::rename(staged, fixture.path()));
        }
        // Asked on the same connection without a new open(), so the change of file must be noticed
        // by the statement itself.
        QCOMPARE(c.scalar(link).toString(), QStringLiteral("http://127.0.0.1/new"));
        // Writes reach the new file too.
        c.exec(QStringLiteral("update Class set LinkUrl=? where Classid=1381"),
               {QStringLiteral("http://127.0.0.1/written")});
        // A fresh connection opens whatever is at the path now. If the write had gone to the old
        // file, this one would still read ".../new".
        Connection reader;
        reader.open(c.connectionString(), embedded(fixture.folder()));
        QCOMPARE(reader.scalar(link).toString(), QStringLiteral("http://127.0.0.1/written"));
    }

    // A catalogue folder named with characters that mean something in an address: the
    // catalogue inside it opens, and no other file is opened or made.
    void anyFolderNameOpens_data()
    {
        QTest::addColumn<QString>("name");
        // Read as an address, a hash would begin a fragment and cut the path off there.
        QTest::newRow("hash") << QStringLiteral("cat#1");
        // Decoded as an address, %61 is the letter a, which would lead to the folder "cata".
        QTest::newRow("percent escape") << QStringLiteral("cat%61");
#ifdef Q_OS_WIN
        // A Windows file name cannot hold a question mark.
        QTest::newRow("all of them but the question mark") << QStringLiteral("a b#c%61&e=f");
#else
        // In a SQLite address this query would ask for a missing file to be created.
        QTest::newRow("question mark") << QStringLiteral("cat?mode=rwc");
        QTest::newRow("all of them") << QStringLiteral("a b#c?d%61&e=f");
#endif
    }
    void anyFolderNameOpens()
    {
        QFETCH(QString, name);
        const QString cs = catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
        const QString link = QStringLiteral("select LinkUrl from Class where Classid=1381");
        QTemporaryDir top;
        // Puts a complete catalogue where the connection would look for it under the folder,
        // marked by its link value. QVERIFY in here leaves just the lambda, but the failure is
        // still recorded.
        const auto place = [&](const QString &folder, const QString &value) {
            CatalogueFixture source;
            source.setClassLink(1381, value);
            const QString target = Connection::embeddedPath(cs, folder);
            // The server and database names add to the path, and copy() makes no folders, so they
            // have to exist first.
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(source.path(), target));
        };
        const QString folder = top.filePath(name);
        place(folder, QStringLiteral("http://127.0.0.1/own"));
        // Where the name would lead if it were read as an address.
        const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
        // Needed only where decoding changes the name: "cat%61" gets a decoy in "cata", while
        // "cat#1" decodes to itself and gets none.
        if (decoded != name) place(top.filePath(decoded), QStringLiteral("http://127.0.0.1/decoy"));
        // Listed after the folders are set up and before the opening, so any file or folder the
        // opening makes beside them shows as a difference.
        const QStringList before =
            QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        Connection c;
        c.open(cs, embedded(folder));
        // Both catalogues would open, so the value tells which one did: "own" from the folder as
        // named, "decoy" from the decoded name.
        QCOMPARE(c.scalar(link).toString(), QStringLiteral("http://127.0.0.1/own"));
        QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);

        // A missing catalogue under such a folder is still refused, not made.
        Connection missing;
        const QString other = catalogueConnectionString(QStringLiteral("127.0.0.9"), QString());
        // The folder exists but holds nothing for this server, so the refusal concerns the missing
        // file and not the odd folder name.
        QVERIFY_THROWS_EXCEPTION(Failure, missing.open(other, embedded(folder)));
        QVERIFY(!QFileInfo::exists(Connection::embeddedPath(other, folder)));
    }

    void topPerDialect()
    {
        // SQL Server takes the limit right after select, SQLite at the very end, so in SQLite's
        // form it must follow the order by.
        QCOMPARE(selectTop(Dialect::SqlServer, 19, QStringLiteral("pid,title from Performance")),
                 QStringLiteral("select top 19 pid,title from Performance"));
        QCOMPARE(selectTop(Dialect::Sqlite, 19,
                           QStringLiteral("pid,title from Performance order by pid")),
                 QStringLiteral("select pid,title from Performance order by pid limit 19"));
        // The N prefix marks a Unicode literal for SQL Server, and a quote inside the text is
        // doubled. SQLite needs no prefix.
        QCOMPARE(textLiteral(Dialect::SqlServer, QStringLiteral("开放'目录")),
                 QStringLiteral("N'开放''目录'"));
        QCOMPARE(textLiteral(Dialect::Sqlite, QStringLiteral("开放")), QStringLiteral("'开放'"));

        CatalogueFixture fixture;
        // 25 matching rows against a limit of 19, so a count of 19 can only come from the limit.
        for (int i = 1; i <= 25; ++i)
            fixture.addFeatured(i, QStringLiteral("目录%1").arg(i));
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
        int rows = 0;
        // The condition ends in a blank, as a composed statement may; the limit added after it
        // must still give valid SQL.
        c.walk(selectTop(c.dialect(), 19,
                         QStringLiteral("pid,title from Performance where  title15 =") +
                             textLiteral(c.dialect(), QStringLiteral("tvzhongk开放目录")) +
                             QStringLiteral(" and pid>0 ")),
               {}, [&rows](const QSqlRecord &) { ++rows; });
        QCOMPARE(rows, 19);
    }

    // The ODBC path for real: unixODBC with the SQLite ODBC driver registered under the name the
    // connection string asks for, so the string goes to QODBC unchanged.
    void odbcPathForReal()
    {
#ifdef Q_OS_WIN
        QSKIP("the SQLite ODBC driver is registered through unixODBC, which Windows has not");
#endif
        // The test relies on this particular library file, so on machines without it the test is
        // skipped rather than failed.
        const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
        if (!QFileInfo::exists(driver)) QSKIP("libsqliteodbc is not installed");
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The section name is the driver name that the connection string asks for; they differ in
        // letter case only.
        ini.write("[SQL Server]\nDescription=SQLite standing in for SQL Server\nDriver=" +
                  driver.toUtf8() + "\n");
        ini.close();
        // Set before the first ODBC opening in this process, since the driver list isn't read a
        // second time.
        qputenv("ODBCSYSINI", dir.path().toUtf8());
        qputenv("ODBCINSTINI", "odbcinst.ini");
        // The driver takes the database name as a file name, relative to the working folder.
        const QString previous = QDir::currentPath();
        // The working folder belongs to the whole process, so it is put back at the end for the
        // tests that follow.
        QDir::setCurrent(dir.path());
        // The file carries the bare database name without an ending, because that is the name the
        // driver will look up.
        createEmbeddedDatabase(dir.filePath(QStringLiteral("cloud_tessavane_com")));
        {
            // The scope closes the connection before the working folder changes back and the
            // temporary folder is removed.
            Connection c;
            // A default backend doesn't select the embedded files, so the string goes to ODBC, as
            // the driver name checked below confirms.
            c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QStringLiteral("pw")),
                   CatalogueBackend{});
            QVERIFY(c.isOpen());
            QCOMPARE(c.database().driverName(), QStringLiteral("QODBC"));
            // Chinese text is bound, stored and read back, then used in a pattern, so a loss of
            // characters in either direction would show.
            c.exec(QStringLiteral("insert into article (classid, title, DefaultPic, server_ip) "
                                  "values (?, ?, ?, ?)"),
                   {7, QStringLiteral("中文标题：春节联欢晚会"), QStringLiteral("片头.mp4"),
                    QStringLiteral("http://127.0.0.1:6818")});
            QCOMPARE(c.scalar(QStringLiteral("select title from article where classid=?"), {7})
                         .toString(),
                     QStringLiteral("中文标题：春节联欢晚会"));
            QCOMPARE(
                c.scalar(QStringLiteral("select count(*) from article where DefaultPic like ?"),
                         {QStringLiteral("%片头%")})
                    .toInt(),
                1);
        }
        QDir::setCurrent(previous);
    }

    // After the real ODBC path: unixODBC reads its driver list once per process.
    // Opening over ODBC fails (no such driver): the message holds no part of the password.
    void odbcFailureHidesThePassword()
    {
        // Three kinds of password: one that must be quoted for its semicolon, one letter that also
        // occurs in ordinary words, and one with braces and outer blanks.
        for (const QString &password :
             {QStringLiteral("pw1;SECRETTAIL"), QStringLiteral("a"), QStringLiteral(" {br}ace ")}) {
            Connection c;
            try {
                // Only the driver name is exchanged for an unregistered one, so the password goes
                // through the usual quoting before the opening fails.
                c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), password)
                           .replace(QStringLiteral("{sql server}"),
                                    QStringLiteral("{site test missing driver}")),
                       CatalogueBackend{});
                QFAIL("opened without a driver");
            } catch (const Failure &f) {
                // The stars must be followed directly by ";database", so the whole quoted password
                // is gone, including any part after its own semicolon.
                QVERIFY2(f.message().contains(QStringLiteral("pwd=******;database")),
                         qPrintable(f.message()));
                // The letter "a" is left out here, since a message may well contain it in its own
                // words; the count of masks below covers that case.
                if (password.size() > 1) {
                    for (const QString &part : {QStringLiteral("SECRETTAIL"), QStringLiteral("pw1"),
                                                QStringLiteral("br}ace")})
                        QVERIFY2(!f.message().contains(part), qPrintable(f.message()));
                }
                // Nothing of the driver's text was blanked letter by letter.
                QVERIFY2(f.message().count(QStringLiteral("******")) == 1, qPrintable(f.message()));
            }
        }
    }
};

// Runs the private slots in the order they are declared, which the two ODBC tests rely on.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
