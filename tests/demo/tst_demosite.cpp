// The demo site that siteclient-demo-gen writes: the client starts on it and reaches the TV player
// with the featured directories and counts the README promises, and every address in it is on
// loopback and points at a file the demo server has.
#include "players/DataControl.h"
#include "players/PlayerWindow.h"
#include "players/TvPlayerWindow.h"
#include "core/SettingsFile.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace site;
using namespace site::test;

namespace {

// Runs the demo generator and checks its output from two sides: the client is started on the
// generated settings file and drive, and SQL statements count and list what the two SQLite
// databases hold. initTestCase generates one site into m_site, and the other slots find their
// files in it through path(), except the test with extra articles, which generates its own. SiteDb
// gives the results of a statement as plain values, and isLoopbackHost judges the hosts taken from
// them. The expected numbers are tied to each other across the tests, so a change to the generated
// rows usually touches several.
bool generate(const QString &out, const QStringList &options = {})
{
    QProcess gen;
    gen.start(qEnvironmentVariable("SITE_BUILD") + QStringLiteral("/demo/siteclient-demo-gen"),
              options + QStringList{out});
    // exitStatus() is checked apart from the exit code, which means nothing after a crash. The
    // generator's error output is logged because the caller gets only false.
    if (!gen.waitForFinished(60000) || gen.exitStatus() != QProcess::NormalExit ||
        gen.exitCode() != 0) {
        qWarning("%s", gen.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Accepts literal IPv4 addresses only: a name such as localhost, an IPv6 address or the empty host
// of a URL without a scheme gives false.
bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.isLoopback();
}

// A database of the site, opened read-only for the checks.
class SiteDb
{
public:
    // The path is part of the connection name, so the catalogue and the server data can be open
    // side by side.
    explicit SiteDb(const QString &path) : m_name(QStringLiteral("demo-check-") + path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Read-only also keeps SQLite from creating an empty file when the path is wrong, so
        // open() fails instead.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) qFatal("cannot open %s", qPrintable(path));
    }
    ~SiteDb()
    {
        // The false keeps Qt from opening a closed connection here. The handle is a temporary and
        // gone before removeDatabase(), which wants no handle left in use.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A statement that fails stops the run: a typo must not read as "no rows".
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q = run(sql);
        // No row gives an invalid QVariant, which toInt() turns into 0 and toString() into an
        // empty string.
        return q.next() ? q.value(0) : QVariant();
    }
    QStringList column(const QString &sql)
    {
        QSqlQuery q = run(sql);
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

private:
    QSqlQuery run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql))
            qFatal("demo check statement failed: %s\n  statement: %s",
                   qPrintable(q.lastError().text()), qPrintable(sql));
        return q;
    }

    QString m_name;
};

} // namespace

class TestDemoSite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_site;

    QString path(const QString &relative) const { return m_site.filePath(relative); }
    QString catalogue() const
    {
        return path(QStringLiteral("catalogue/127.0.0.1/cloud_tessavane_com.sqlite"));
    }
    QString serverData() const
    {
        return path(QStringLiteral("catalogue/127.0.0.1/kqserver_data.sqlite"));
    }

private slots:
    // When this fails, Qt Test skips the other test slots, which would have no site to read.
    void initTestCase() { QVERIFY(generate(m_site.path())); }

    // Every list of the server-data and video windows shows rows on the demo, and a row plays
    // from a folder the demo serves.
    void serverDataWindowsListRows()
    {
        TestContext t;
        // Settings and drive come from the generated site and are in place, with the windows
        // registered, before runMain starts the client on them.
        t.ctx->config = ClientConfig::load(path(QStringLiteral("siteclient.ini")));
        t.ctx->drive = DriveC(path(QStringLiteral("drive_c")));
        registerWindows(*t.ctx);
        QCOMPARE(runMain(*t.ctx), FirstWindow::TvPlayer);
        for (const QString &name :
             {WindowName::ServerData, WindowName::V318Video, WindowName::Av2Video}) {
            auto *w = qobject_cast<PlayerWindow *>(t.ctx->windows.show(name));
            QVERIFY2(w, qPrintable(name));
            QVERIFY2(!w->dataControl().isEmpty(), qPrintable(name));
            // The clicks follow one another on the same window, and the list is read right after
            // each without a wait, so it must be filled by the time the click returns.
            for (const char *button : {"Command2", "Command3", "Command5", "Command7(0)"}) {
                QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(button)),
                                  Qt::LeftButton);
                QVERIFY2(!w->dataControl().isEmpty(),
                         qPrintable(QStringLiteral("%1 %2").arg(name, QLatin1String(button))));
            }
        }
        QVERIFY2(t.dialogs.shown.isEmpty(),
                 qPrintable(t.dialogs.messages().join(QLatin1Char('\n'))));
        // The music list holds an absolute and a relative address.
        SiteDb db(serverData());
        // Both counts must be above zero, or the checks of the same two selections in
        // everyAddressIsLoopbackAndServed would pass without an address to look at.
        QVERIFY(db.scalar(QStringLiteral("select count(*) from usermusic where musicurl like "
                                         "'http%'"))
                    .toInt() > 0);
        QVERIFY(db.scalar(QStringLiteral("select count(*) from usermusic where musicurl not "
                                         "like 'http%'"))
                    .toInt() > 0);
    }

    void startUpReachesTheTvPlayer()
    {
        TestContext t;
        t.ctx->config = ClientConfig::load(path(QStringLiteral("siteclient.ini")));
        QVERIFY(t.ctx->config.backend == ClientConfig::Backend::Embedded);
        t.ctx->drive = DriveC(path(QStringLiteral("drive_c")));
        registerWindows(*t.ctx);

        QCOMPARE(runMain(*t.ctx), FirstWindow::TvPlayer);
        QVERIFY2(t.dialogs.shown.isEmpty(),
                 qPrintable(t.dialogs.messages().join(QLatin1Char('\n'))));
        auto *music = qobject_cast<TvPlayerWindow *>(t.ctx->windows.find(WindowName::TvPlayer));
        QVERIFY(music);
        QVERIFY(music->windowTitle().endsWith(
            QStringLiteral(" tvIP:[127.0.0.1:6818]  域名ip：127.0.0.1")));
        // The first list holds 30 rows although catalogueFacts counts 42 videos for this server.
        QCOMPARE(music->dataControl().model()->rowCount(), 30);

        // The five directories in stored order; the row with pid 0 is not offered.
        const QStringList featured = {QStringLiteral("风光纪录"), QStringLiteral("城市夜色"),
                                      QStringLiteral("航拍精选"), QStringLiteral("人文纪实"),
                                      QStringLiteral("体育集锦")};
        // The loop covers the unused buttons as well: 0 to 4 carry the directory names, and from 5
        // on a button must be disabled and show the placeholder.
        for (int i = 0; i < TvPlayerWindow::kFeaturedButtons; ++i) {
            const bool used = i < featured.size();
            QCOMPARE(music->featuredButton(i)->isEnabled(), used);
            QCOMPARE(music->featuredButton(i)->text(),
                     used ? featured.at(i) : QStringLiteral("敬请期待"));
        }
        // The caption is polled because it may arrive only once the event loop runs. Its 42 is the
        // "TV videos" count of catalogueFacts.
        QTRY_COMPARE(music->findChild<QPushButton *>(QStringLiteral("Command5"))->text(),
                     QStringLiteral("全部视频（42个）"));

        music->onFeaturedClicked(0);
        QCOMPARE(music->dataControl().model()->rowCount(), 14);
        music->onFeaturedClicked(4); // the directory without videos
        QVERIFY(music->dataControl().isEmpty());
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    void catalogueFacts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expected");
        // The counts fit together: 42 videos on this server and 10 elsewhere make the 52 below,
        // and with the 6 music rows that is 58, the number extraArticlesAreOlderThanTheDemoRows
        // starts from.
        QTest::newRow("TV videos")
            << "select count(*) from article where server_ip like '%127.0.0.1:6818%' and "
               "DefaultPic like '%mp4%'"
            << 42;
        QTest::newRow("TV music")
            << "select count(*) from article where server_ip like '%127.0.0.1:6818%' and "
               "DefaultPic like '%mp3%'"
            << 6;
        QTest::newRow("videos on every server")
            << "select count(*) from article where DefaultPic like '%mp4%'" << 52;
        // These 5 are the captions startUpReachesTheTvPlayer expects. The directory without videos
        // is one of them, while the hidden one comes on top.
        QTest::newRow("featured offered")
            << "select count(*) from Performance where title15='tvzhongk开放目录' "
               "and pid>0"
            << 5;
        QTest::newRow("featured without videos")
            << "select count(*) from Performance p where title15='tvzhongk开放目录' and pid>0 and "
               "not exists "
               "(select 1 from article a where a.classid=p.pid)"
            << 1;
        QTest::newRow("featured hidden")
            << "select count(*) from Performance where title15='tvzhongk开放目录' "
               "and pid<=0"
            << 1;
        QTest::newRow("size missing")
            << "select count(*) from article where authorname is null" << 1;
        QTest::newRow("settings row") << "select count(*) from Performance where ptype='tvip' and "
                                         "title='127.0.0.1:6818' and title5 is null"
                                      << 1;
        QTest::newRow("play sources") << "select count(*) from Class where ParentID=1387" << 3;
        QTest::newRow("key links")
            << "select count(*) from Class where Classid in (1380, 1381, 1382, 1383) "
               "and LinkUrl is not null"
            << 4;
    }
    void catalogueFacts()
    {
        QFETCH(QString, sql);
        QFETCH(int, expected);
        SiteDb db(catalogue());
        QCOMPARE(db.scalar(sql).toInt(), expected);
    }

    void everyAddressIsLoopbackAndServed()
    {
        SiteDb db(catalogue());
        const QStringList servers =
            db.column(QStringLiteral("select distinct server_ip from article"));
        QCOMPARE(servers.size(), 3);
        for (const QString &s : servers)
            QVERIFY2(isLoopbackHost(QUrl(s).host()), qPrintable(s));
        for (const QString &link : db.column(
                 QStringLiteral("select LinkUrl from Class where Classid in (1380, 1381, 1383)")))
            QVERIFY2(isLoopbackHost(QUrl(link).host()), qPrintable(link));
        // This link is a bare address, so it is checked as it stands; QUrl would find no host in
        // it.
        QVERIFY(isLoopbackHost(
            db.scalar(QStringLiteral("select LinkUrl from Class where Classid=1382")).toString()));
        // The sources are stored without a scheme, and QUrl needs one to tell the host from the
        // rest.
        for (const QString &source :
             db.column(QStringLiteral("select ClassName from Class where ParentID=1387")))
            QVERIFY2(isLoopbackHost(QUrl(QStringLiteral("http://") + source).host()),
                     qPrintable(source));

        // Returns the first missing file as folder and name, or an empty string when none is
        // missing. Comparing with QString() therefore prints the missing file on failure.
        const auto served = [this](const QString &folder, const QStringList &files) {
            for (const QString &f : files)
                if (!QFile::exists(path(QStringLiteral("www/") + folder + QLatin1Char('/') + f)))
                    return folder + QLatin1Char('/') + f;
            return QString();
        };
        QCOMPARE(served(QStringLiteral("tv_iis_tessavane_com"),
                        db.column(QStringLiteral("select distinct DefaultPic from article"))),
                 QString());
        // These names are relative to www itself, so the folder is empty and the path gets a
        // double slash, which the file system reads as one.
        QCOMPARE(served(QString(),
                        db.column(QStringLiteral("select distinct pics from cloud_tessavane_com"))),
                 QString());
        SiteDb data(serverData());
        const QStringList pics = data.column(
            QStringLiteral("select distinct pics from Performance where pics is not null"));
        // Each name must exist in all three folders, so a new pics value needs a file in each of
        // them.
        for (const char *folder : {"av_tessavane_com", "admin/v/2", "fujianfiles"})
            QCOMPARE(served(QString::fromLatin1(folder), pics), QString());
        QCOMPARE(served(QStringLiteral("music_tessavane_com"),
                        data.column(QStringLiteral(
                            "select musicurl from usermusic where musicurl not like 'http%'"))),
                 QString());
        for (const QString &url : data.column(
                 QStringLiteral("select musicurl from usermusic where musicurl like 'http%'")))
            QVERIFY2(isLoopbackHost(QUrl(url).host()), qPrintable(url));

        for (const char *page :
             {"tv_tessavane_com/index2.asp", "tv_tessavane_com/jiaoben4918/index.html",
              "iis2023.asp", "index.html"})
            QVERIFY2(QFile::exists(path(QStringLiteral("www/") + QLatin1String(page))), page);
    }

    void settingsFileLocatesTheDemoServer()
    {
        QFile f(path(QStringLiteral("drive_c/servertemptv.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Read raw, because the fields alone would not show the line ending. A single line feed,
        // at the very end, means that the file is one line.
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), 1);
        const QStringList fields = SettingsFile(f.fileName()).readFields();
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.at(0), QStringLiteral("127.0.0.1"));
        QCOMPARE(fields.at(6), fields.at(0));
        QCOMPARE(fields.at(2), QStringLiteral("127.0.0.1:6818"));
    }

    void extraArticlesAreOlderThanTheDemoRows()
    {
        // Uses a directory of its own, because 2000 more articles in m_site would break the counts
        // of the other tests.
        QTemporaryDir bench;
        QVERIFY(generate(bench.path(), {QStringLiteral("--articles"), QStringLiteral("2000")}));
        SiteDb db(bench.filePath(QStringLiteral("catalogue/127.0.0.1/cloud_tessavane_com.sqlite")));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from article")).toInt(), 58 + 2000);
        // The demo's own row must keep id 1, so the extra articles may not push the ids along.
        QCOMPARE(db.scalar(QStringLiteral("select articleid from article where title='西湖春景'"))
                     .toInt(),
                 1);
        // The newest 30 are the demo's own rows, so the first list looks the same.
        QCOMPARE(db
                     .scalar(QStringLiteral(
                         "select count(*) from (select title from article order by UpdateTime desc "
                         "limit 30) where title like '批量视频%'"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestDemoSite)
#include "tst_demosite.moc"
