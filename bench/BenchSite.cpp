/*
 * Lays out a site on disk and fills its SQLite catalogue, so that a client can be started on it.
 * siteAt() only computes the paths; ensureSite() writes the two settings files and builds the
 * database or keeps a fitting one; then pointTitlesAt() and setTvIp() adjust rows, and
 * startClient() makes a client on the result. Queries here go through withDatabaseFile(), which
 * opens and drops one named connection per call. Failure comes back as false or null, with the
 * reason on stderr.
 */
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Client.h"
#include "app/CommandLine.h"
#include "catalogue/EmbeddedSchema.h"
#include "platform/Failure.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace site::bench {

namespace {

// withDatabaseFile() uses this one name for each connection, so its calls must not nest:
// addDatabase() replaces a connection that already has the name.
const char kConnection[] = "bench-data";

bool execOrReport(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "bench data: %s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Runs fn with a connection to the site's database; the connection is gone afterwards.
bool withDatabase(const BenchSite &site, const std::function<bool(QSqlDatabase &)> &fn)
{
    // The helper's own query goes unused here, so its error report stays silent and the callbacks
    // must print their own errors.
    return withDatabaseFile(site.databasePath,
                            [&fn](QSqlDatabase &db, QSqlQuery &) { return fn(db); });
}

qint64 articleCount(const BenchSite &site)
{
    // Opening a missing SQLite file would create it, so the file is looked for first. The -1
    // matches no row count and leads ensureSite() to build.
    if (!QFileInfo(site.databasePath).isFile()) return -1;
    qint64 count = -1;
    withDatabase(site, [&count](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from article")) && q.next())
            count = q.value(0).toLongLong();
        // True even when the query failed: count is then still -1, which tells the caller.
        return true;
    });
    return count;
}

// The article rows: mostly mp4, some mov and mp3, spread over five featured directories, with
// update times in an order other than the insertion order.
bool fillArticles(QSqlDatabase &db, int articles)
{
    QSqlQuery q(db);
    if (!execOrReport(q, QStringLiteral("pragma synchronous=off")) ||
        !execOrReport(q, QStringLiteral("pragma journal_mode=memory")))
        return false;
    if (!db.transaction()) {
        std::fprintf(stderr, "bench data: no transaction: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    if (!execOrReport(q, QStringLiteral("insert into Class (Classid, ParentID, ClassName, LinkUrl) "
                                        "values (1381, 0, 'media', 'http://127.0.0.1:6818')")) ||
        !execOrReport(q, QStringLiteral("insert into Class (Classid, ParentID, ClassName, LinkUrl) "
                                        "values (1382, 0, 'data', '127.0.0.1')")) ||
        !execOrReport(q,
                      QStringLiteral("insert into Performance (title, ptype) values ('%1', 'tvip')")
                          .arg(QLatin1String(kTvIp))))
        return false;
    for (int pid = 1; pid <= 5; ++pid) {
        if (!execOrReport(q, QStringLiteral("insert into Performance (pid, title, title15) values "
                                            "(%1, '精选目录%1', 'tvzhongk开放目录')")
                                 .arg(pid)))
            return false;
    }

    if (!q.prepare(QStringLiteral("insert into article (classid, title, DefaultPic, server_ip, "
                                  "UpdateTime, authorname) values (?, ?, ?, ?, ?, ?)"))) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    const QDateTime base(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);
    const QString server = QString::fromLatin1(kServerIp);
    const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (int i = 0; i < articles; ++i) {
        // Of every ten rows eight are mp4, one mov and one mp3: row 13 is a mov, row 17 an mp3.
        const char *ext = i % 10 == 3 ? ".mov" : i % 10 == 7 ? ".mp3" : ".mp4";
        // 7919 is prime and shares no factor with 10^n: every row gets its own time.
        const qint64 slot = (static_cast<qint64>(i) * 7919 + 13) % articles;
        q.bindValue(0, i % 6);
        q.bindValue(1, QStringLiteral("测试视频 %1").arg(i));
        q.bindValue(2, QStringLiteral("clip%1").arg(i) + QLatin1String(ext));
        q.bindValue(3, server);
        // With 1000 articles, row 0 has slot 13 and row 1 slot 932 (7932 % 1000), so their times
        // are 00:11:29 and 13:43:16 on the first day.
        q.bindValue(4, base.addSecs(slot * 53).toString(timeFormat));
        // Every 997th row, row 0 included, has a null here; the others run from 1MB to 300MB and
        // start over.
        q.bindValue(5,
                    i % 997 == 0 ? QVariant() : QVariant(QStringLiteral("%1MB").arg(i % 300 + 1)));
        if (!q.exec()) {
            std::fprintf(stderr, "bench data: row %d: %s\n", i, qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        std::fprintf(stderr, "bench data: commit: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    return true;
}

} // namespace

BenchSite siteAt(const QString &root)
{
    BenchSite s;
    s.root = QDir(root).absolutePath();
    s.driveC = s.root + QStringLiteral("/drive_c");
    s.catalogueFolder = s.root + QStringLiteral("/catalogue");
    s.configFile = s.root + QStringLiteral("/siteclient.ini");
    s.databasePath = s.catalogueFolder + QStringLiteral("/127.0.0.1/cloud_tessavane_com.sqlite");
    return s;
}

QString defaultSiteRoot(int articles)
{
    // The count is part of the name, so catalogues of different sizes lie side by side and can be
    // used again.
    return QDir::tempPath() + QStringLiteral("/siteclient-bench-%1").arg(articles);
}

bool ensureSite(const BenchSite &site, int articles, bool fresh)
{
    QDir().mkpath(site.driveC);
    QDir().mkpath(site.catalogueFolder);

    // The settings file: fields joined by "|", field 6 a copy of field 0.
    QFile settings(site.driveC + QStringLiteral("/servertemptv.txt"));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        settings.write("127.0.0.1|http://127.0.0.1:6818|127.0.0.1:6818||||127.0.0.1\r\n") < 0) {
        std::fprintf(stderr, "bench data: cannot write %s\n", qPrintable(settings.fileName()));
        return false;
    }
    settings.close();
    {
        QSettings ini(site.configFile, QSettings::IniFormat);
        ini.setValue(QStringLiteral("catalogue/backend"), QStringLiteral("embedded"));
        ini.setValue(QStringLiteral("catalogue/folder"), site.catalogueFolder);
        // sync() writes the file now, so that status() can tell whether that worked.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            std::fprintf(stderr, "bench data: cannot write %s\n", qPrintable(site.configFile));
            return false;
        }
    }

    // Only the row count decides whether a database is kept. The tvip row is then set back to its
    // default, while titles changed by pointTitlesAt() stay changed.
    if (!fresh && articleCount(site) == articles) return setTvIp(site, QString::fromLatin1(kTvIp));

    std::fprintf(stderr, "bench data: writing %d article rows to %s ...\n", articles,
                 qPrintable(site.databasePath));
    QElapsedTimer timer;
    timer.start();
    try {
        createEmbeddedDatabase(site.databasePath);
    } catch (const Failure &e) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(e.message()));
        return false;
    }
    const bool ok =
        withDatabase(site, [articles](QSqlDatabase &db) { return fillArticles(db, articles); });
    if (ok) std::fprintf(stderr, "bench data: done in %.1f s\n", timer.elapsed() / 1000.0);
    return ok;
}

bool withDatabaseFile(const QString &path,
                      const std::function<bool(QSqlDatabase &, QSqlQuery &)> &fn)
{
    bool ok = false;
    {
        // db and q must be gone before removeDatabase() below, as Qt warns about a connection
        // still in use; hence the inner block.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kConnection));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = fn(db, q);
            // A callback may fail without touching q, so an error is printed only if q has one.
            if (!ok && q.lastError().isValid())
                std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
        } else {
            std::fprintf(stderr, "bench data: cannot open %s\n", qPrintable(path));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    return ok;
}

bool ensureServerData(const BenchSite &site)
{
    // The data server of the bench site (Class row 1382) is 127.0.0.1, beside the catalogue.
    const QString path =
        QFileInfo(site.databasePath).absolutePath() + QStringLiteral("/kqserver_data.sqlite");
    // Only the file's presence is checked, not its tables.
    if (QFileInfo(path).isFile()) return true;
    try {
        createEmbeddedDatabase(path);
    } catch (const Failure &e) {
        std::fprintf(stderr, "bench data: %s\n", qPrintable(e.message()));
        return false;
    }
    return true;
}

bool setTvIp(const BenchSite &site, const QString &tvIp)
{
    return withDatabase(site, [&tvIp](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update Performance set title = ? where ptype = 'tvip'"));
        q.addBindValue(tvIp);
        // An update that matches no row still counts as success.
        if (!q.exec()) {
            std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    });
}

bool pointTitlesAt(const BenchSite &site, const QString &base, int notMediaEvery)
{
    return withDatabaseFile(site.databasePath, [&](QSqlDatabase &, QSqlQuery &q) {
        q.prepare(QStringLiteral(
            "update article set server_ip = ?, DefaultPic = 'clip' || articleid || '.mp4'"));
        q.addBindValue(base);
        // A false return leaves the printing of q's error to withDatabaseFile().
        if (!q.exec()) return false;
        if (notMediaEvery <= 0) return true;
        // Every so many in the lists' order, the newest first.
        q.prepare(QStringLiteral(
            "update article set DefaultPic = 'clip' || articleid || '.page.mp4' where articleid "
            "in (select articleid from (select articleid, row_number() over (order by "
            "UpdateTime desc) as n from article) where n % ? = 0)"));
        // With 10, the 10th, 20th, 30th newest rows and so on are changed. The name clip7.page.mp4
        // also ends in .mp4, so a BenchServer needs the suffix .page.mp4 given before .mp4.
        q.addBindValue(notMediaEvery);
        return q.exec();
    });
}

std::unique_ptr<Client> startClient(const BenchSite &site)
{
    // Only these two settings are given, the rest keep their defaults; ensureSite() must have
    // written the site first.
    CommandLineOptions options;
    options.driveC = site.driveC;
    options.configFile = site.configFile;
    try {
        return makeClient(options, std::make_unique<PrintingDialogs>());
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return nullptr;
    }
}

} // namespace site::bench
