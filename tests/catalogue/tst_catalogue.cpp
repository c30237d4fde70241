#include "catalogue/Connection.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/Dialect.h"
#include "catalogue/EmbeddedSchema.h"
#include "platform/Failure.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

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
        QTest::newRow("path in the server name") << "../127.0.0.1"
                                                 << "cloud_tessavane_com" << false;
    }
    void embeddedOpensOnlyExistingDatabases()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(bool, opens);
        CatalogueFixture fixture;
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
        c.exec(QStringLiteral("insert into Class (Classid, ParentID, ClassName) values (?, ?, ?)"),
               {2001, 1387, QStringLiteral("播放源'; drop table Class; --")});
        QCOMPARE(c.scalar(QStringLiteral("select ClassName from Class where ParentID=?"), {1387})
                     .toString(),
                 QStringLiteral("播放源'; drop table Class; --"));
        QVERIFY_THROWS_EXCEPTION(
            Failure, c.scalar(QStringLiteral("select LinkUrl from Class where Classid=?"), {9999}));
        QVERIFY_THROWS_EXCEPTION(Failure, c.exec(QStringLiteral("select nothing from nowhere")));

        QStringList names;
        fixture.addFeatured(3, QStringLiteral("纪录片"));
        fixture.addFeatured(5, QStringLiteral("电影"));
        c.walk(QStringLiteral("select pid, title from Performance where title15 = ? order by pid"),
               {QStringLiteral("tvzhongk开放目录")}, [&names](const QSqlRecord &r) {
                   names << r.value(QStringLiteral("TITLE")).toString();
               });
        QCOMPARE(names, (QStringList{QStringLiteral("纪录片"), QStringLiteral("电影")}));
    }

    void topPerDialect()
    {
        QCOMPARE(selectTop(Dialect::SqlServer, 19, QStringLiteral("pid,title from Performance")),
                 QStringLiteral("select top 19 pid,title from Performance"));
        QCOMPARE(selectTop(Dialect::Sqlite, 19,
                           QStringLiteral("pid,title from Performance order by pid")),
                 QStringLiteral("select pid,title from Performance order by pid limit 19"));
        QCOMPARE(textLiteral(Dialect::SqlServer, QStringLiteral("开放'目录")),
                 QStringLiteral("N'开放''目录'"));
        QCOMPARE(textLiteral(Dialect::Sqlite, QStringLiteral("开放")), QStringLiteral("'开放'"));

        CatalogueFixture fixture;
        for (int i = 1; i <= 25; ++i)
            fixture.addFeatured(i, QStringLiteral("目录%1").arg(i));
        Connection c;
        c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QString()),
               embedded(fixture.folder()));
        int rows = 0;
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
        const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
        if (!QFileInfo::exists(driver)) QSKIP("libsqliteodbc is not installed");
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SQL Server]\nDescription=SQLite standing in for SQL Server\nDriver=" +
                  driver.toUtf8() + "\n");
        ini.close();
        qputenv("ODBCSYSINI", dir.path().toUtf8());
        qputenv("ODBCINSTINI", "odbcinst.ini");
        // The driver takes the database name as a file name, relative to the working folder.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        createEmbeddedDatabase(dir.filePath(QStringLiteral("cloud_tessavane_com")));
        {
            Connection c;
            c.open(catalogueConnectionString(QStringLiteral("127.0.0.1"), QStringLiteral("pw")),
                   CatalogueBackend{});
            QVERIFY(c.isOpen());
            QCOMPARE(c.database().driverName(), QStringLiteral("QODBC"));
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
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
