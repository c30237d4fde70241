// Big-list benchmark: every table of the site holds a million rows (articles, my music, the
// server-data music and videos). The client is started as the program starts it (offscreen);
// each player window (TV player, server-data, v318, av2, my music) is opened in turn and each of
// its list buttons clicked, while a 10 ms timer on the interface thread records how late it
// fires: the longest time the interface did not answer. The server-data window's all-music list
// is also timed from the click until its first rows are painted, against the sqlite3 shell
// running the same statement with limit 256 on the same file.
//
//   bench_rows [--rows 1000000] [--runs 5] [--settle 300] [--data DIR] [--fresh]
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Client.h"
#include "app/Fonts.h"
#include "app/Startup.h"
#include "catalogue/BackgroundCount.h"
#include "catalogue/EmbeddedSchema.h"
#include "core/AppContext.h"
#include "platform/BrowserControl.h"
#include "platform/Failure.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdio>

using namespace site;
using namespace site::bench;

namespace {

// The all-music list of the server-data window, as it sends it, and limited for the shell.
const char kAllMusicList[] = " select   *  from usermusic   where t='music'   and UserId <> "
                             "'系统推荐'  order by addtime desc";

QString serverDataPath(const BenchSite &site)
{
    return QFileInfo(site.databasePath).absolutePath() + QStringLiteral("/kqserver_data.sqlite");
}

qint64 rowCount(const QString &path, const QString &table)
{
    qint64 n = -1;
    withDatabaseFile(path, [&](QSqlDatabase &, QSqlQuery &q) {
        if (q.exec(QStringLiteral("select count(*) from ") + table) && q.next())
            n = q.value(0).toLongLong();
        return true;
    });
    return n;
}

// Fills one table with rows made by bind(i) through one prepared insert in one transaction.
bool fillTable(const QString &path, const QString &insert, int rows,
               const std::function<QVariantList(int)> &bind)
{
    return withDatabaseFile(path, [&](QSqlDatabase &db, QSqlQuery &q) {
        if (!q.exec(QStringLiteral("pragma synchronous=off")) || !db.transaction()) return false;
        if (!q.prepare(insert)) return false;
        for (int i = 0; i < rows; ++i) {
            for (const QVariant &v : bind(i))
                q.addBindValue(v);
            if (!q.exec()) return false;
        }
        return db.commit();
    });
}

QString timeOf(int i)
{
    // Times in an order other than the insertion order.
    static const QDateTime base(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC);
    return base.addSecs(qint64((i * 7919LL) % 100000000LL))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// My music in the catalogue, music and videos in the server-data database: a million rows each,
// with the key rows the windows read.
bool ensureBigTables(const BenchSite &site, int rows, const QString &videoTag, const QString &avTag)
{
    const QString data = serverDataPath(site);
    if (rowCount(site.databasePath, QStringLiteral("cloud_tessavane_com")) != rows) {
        std::printf("writing %d rows of my music...\n", rows);
        std::fflush(stdout);
        if (!withDatabaseFile(
                site.databasePath,
                [](QSqlDatabase &, QSqlQuery &q) {
                    return q.exec(QStringLiteral("delete from cloud_tessavane_com")) &&
                           q.exec(QStringLiteral(
                               "insert or replace into Class (Classid, ParentID, ClassName, "
                               "LinkUrl) values (1383, 0, 'music', 'http://127.0.0.1:6818')"));
                }) ||
            !fillTable(site.databasePath,
                       QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, "
                                      "updatetime, ptype) values (?, ?, ?, ?, "
                                      "'yccloudiis_mp3_tessavane_com')"),
                       rows, [](int i) -> QVariantList {
                           return {QStringLiteral("歌曲 %1").arg(i),
                                   QStringLiteral("m/song%1.mp3").arg(i), timeOf(i), timeOf(i)};
                       }))
            return false;
    }
    if (rowCount(data, QStringLiteral("usermusic")) != rows) {
        std::printf("writing %d music rows and %d video rows of the server data...\n", rows, rows);
        std::fflush(stdout);
        if (!withDatabaseFile(
                data,
                [](QSqlDatabase &, QSqlQuery &q) {
                    if (!q.exec(QStringLiteral("delete from usermusic")) ||
                        !q.exec(QStringLiteral("delete from Performance")) ||
                        !q.exec(QStringLiteral("delete from Class")))
                        return false;
                    // The favourites switch, the type filter and featured directories.
                    for (const char *row : {"(949, 0, 'favourites', '开放')", "(1002, 0, '', '')",
                                            "(11, 993, '精选一', '')", "(12, 993, '精选二', '')",
                                            "(21, 1073, '类一', '')", "(22, 1073, '类二', '')"}) {
                        if (!q.exec(QStringLiteral("insert into Class (Classid, ParentID, "
                                                   "ClassName, LinkUrl) values ") +
                                    QString::fromUtf8(row)))
                            return false;
                    }
                    return true;
                }) ||
            !fillTable(data,
                       QStringLiteral("insert into usermusic (t, musicname, musicurl, addtime, "
                                      "do1, UserId, lb) values ('music', ?, ?, ?, ?, ?, '3MB')"),
                       rows,
                       [](int i) -> QVariantList {
                           return {QStringLiteral("服务器歌曲 %1").arg(i),
                                   QStringLiteral("u/song%1.mp3").arg(i), timeOf(i),
                                   i % 100 == 0 ? QStringLiteral("加入收藏夹") : QString(),
                                   i % 50 == 0 ? QStringLiteral("系统推荐")
                                               : QStringLiteral("用户%1").arg(i % 1000)};
                       }) ||
            !fillTable(data,
                       QStringLiteral("insert into Performance (pid, pname, pics, state, "
                                      "addtime, title9, title19, title15, id_key, pid_key) "
                                      "values (?, ?, ?, '20MB', ?, ?, ?, ?, ?, ?)"),
                       rows, [&](int i) -> QVariantList {
                           return {i % 10,
                                   QStringLiteral("视频 %1.%2")
                                       .arg(i)
                                       .arg(i % 10 == 9 ? QStringLiteral("MOV")
                                                        : QStringLiteral("mp4")),
                                   QStringLiteral("v/clip%1.mp4").arg(i),
                                   timeOf(i),
                                   i % 100 == 0 ? QStringLiteral("加入收藏夹") : QString(),
                                   i % 100 == 1 ? QStringLiteral("置顶") : QString(),
                                   i < 5 ? QStringLiteral("开放目录") : QString(),
                                   i % 2 == 0 ? videoTag : avTag,
                                   i % 4 < 2 ? QStringLiteral("精选一") : QStringLiteral("类一")};
                       }))
            return false;
    }
    return true;
}

struct Step
{
    QString window;
    QString action;
    double blockedMs = 0;
};

// Clicks a control the way a user does, then lets the window answer: the counts it started run
// to their end and a settle time passes, the probe ticking all along.
double measure(AppContext &ctx, LatenessProbe &probe, int settle, const std::function<void()> &act)
{
    probe.reset();
    act();
    spin(settle);
    while (!ctx.counts.waitForDone(0))
        spin(20);
    spin(settle);
    return probe.worst();
}

QAbstractItemView *gridOf(QWidget *window)
{
    return window ? window->findChild<QAbstractItemView *>() : nullptr;
}

// From the click on 全部 until the grid has painted rows: the time the user waits for the list.
double timeAllMusic(QWidget *window, double *clickMs)
{
    auto *button = window->findChild<QPushButton *>(QStringLiteral("Command3"));
    QAbstractItemView *grid = gridOf(window);
    if (!button || !grid || !grid->model()) return -1;
    // The grid's model is reset by the click; its viewport paints the new rows next.
    struct PaintWatch : QObject
    {
        qint64 paintedNs = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && paintedNs == 0) paintedNs = monotonicNs();
            return false;
        }
    } watch;
    grid->viewport()->installEventFilter(&watch);
    const qint64 t0 = monotonicNs();
    button->click();
    // The click runs the statement and fetches the model's first rows; the paint comes after.
    *clickMs = (monotonicNs() - t0) / 1e6;
    grid->viewport()->update();
    while (watch.paintedNs == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    grid->viewport()->removeEventFilter(&watch);
    if (grid->model()->rowCount() == 0) return -1;
    return (watch.paintedNs - t0) / 1e6;
}

double shellTime(const QString &path, int runs, const QString &statement)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 shell is not installed\n");
        return -1;
    }
    const QString sql = statement;
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        const RunResult r = runProgram({sqlite3, path, sql}, {}, QString());
        if (r.status != 0) {
            std::fprintf(stderr, "sqlite3 failed (status %d)\n", r.status);
            return -1;
        }
        if (i > 0) times.push_back((r.endNs - r.startNs) / 1e6); // the first one warms the cache
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    startFontWarmUp();
    chooseMediaBackend();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("siteclient"));
    // The TV player is closed and opened again like the others.
    QApplication::setQuitOnLastWindowClosed(false);
    int rows = 1000000;
    int runs = 5;
    int settle = 300;
    bool fresh = false;
    QString data;
    if (!readOptions(QApplication::arguments(),
                     {{"--rows", &rows},
                      {"--runs", &runs},
                      {"--settle", &settle},
                      {"--data", &data},
                      {"--fresh", &fresh}},
                     "bench_rows [--rows N] [--runs N] [--settle MS] [--data DIR] [--fresh]"))
        return 2;
    if (data.isEmpty()) data = defaultSiteRoot(rows);
    const BenchSite site = siteAt(data);
    if (!ensureSite(site, rows, fresh) || !ensureServerData(site)) return 1;
    if (!setTvIp(site, QString::fromLatin1(kTvIp))) return 1;

    const std::unique_ptr<Client> client = startClient(site);
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    if (!ensureBigTables(site, rows, ctx.text(ConfigText::VideoTag), ctx.text(ConfigText::AvTag)))
        return 1;
    // Files written by an older build get the schema's indexes too.
    for (const QString &path : {site.databasePath, serverDataPath(site)}) {
        const bool ok = withDatabaseFile(path, [](QSqlDatabase &db, QSqlQuery &) {
            try {
                createEmbeddedSchema(db);
                return true;
            } catch (const Failure &e) {
                std::fprintf(stderr, "bench data: %s\n", qPrintable(e.message()));
                return false;
            }
        });
        if (!ok) return 1;
    }
    const double shellMs =
        shellTime(serverDataPath(site), runs,
                  QString::fromUtf8(kAllMusicList) + QStringLiteral(" limit 256;"));
    // The shell's own start, opening the file and reading its schema, without the statement.
    const double shellStartMs = shellTime(serverDataPath(site), runs, QStringLiteral("select 1;"));

    LatenessProbe probe;
    probe.start();
    std::vector<Step> steps;
    const auto record = [&steps](const QString &window, const QString &action, double ms) {
        steps.push_back({window, action, ms});
        std::printf("%-24s %-22s %8.1f ms\n", qPrintable(window), qPrintable(action), ms);
        std::fflush(stdout);
    };

    // The TV player opens with the program.
    record(QStringLiteral("music"), QStringLiteral("open (start-up)"),
           measure(ctx, probe, settle, [&ctx] {
               if (runMain(ctx) != FirstWindow::TvPlayer)
                   std::fprintf(stderr, "start-up did not open the TV player\n");
           }));

    const std::vector<std::pair<QString, QStringList>> windows = {
        {QStringLiteral("music"), {QStringLiteral("Command5"), QStringLiteral("Command7(0)")}},
        {QStringLiteral("musickqserver_data_Data"),
         {QStringLiteral("Command2"), QStringLiteral("Command3"), QStringLiteral("Command5"),
          QStringLiteral("Command7(0)")}},
        {QStringLiteral("musicav"),
         {QStringLiteral("Command2"), QStringLiteral("Command3"), QStringLiteral("Command5"),
          QStringLiteral("Command7(0)")}},
        {QStringLiteral("av2"),
         {QStringLiteral("Command2"), QStringLiteral("Command3"), QStringLiteral("Command5"),
          QStringLiteral("Command7(0)")}},
        {QStringLiteral("mp3"), {QStringLiteral("do1"), QStringLiteral("Command11")}},
    };
    std::vector<double> allMusic, allMusicClick;
    for (const auto &[name, buttons] : windows) {
        QPointer<QWidget> w;
        if (name != QStringLiteral("music")) {
            record(name, QStringLiteral("open"), measure(ctx, probe, settle, [&] {
                       try {
                           w = ctx.windows.show(name);
                       } catch (const std::exception &e) {
                           std::fprintf(stderr, "%s did not open: %s\n", qPrintable(name),
                                        qPrintable(describe(e)));
                       }
                   }));
        } else {
            // Opened by the program before; opened again as the others are.
            if (QWidget *open = ctx.windows.find(name)) open->close();
            spin(settle);
            record(name, QStringLiteral("open"),
                   measure(ctx, probe, settle, [&] { w = ctx.windows.show(name); }));
        }
        if (!w) return 1;
        for (const QString &control : buttons) {
            if (control == QStringLiteral("do1")) {
                auto *box = w->findChild<QComboBox *>(control);
                if (!box) continue;
                record(name, QStringLiteral("全部歌曲 (do1)"),
                       measure(ctx, probe, settle, [box] { emit box->activated(0); }));
                continue;
            }
            if (control == QStringLiteral("Command11")) {
                auto *text = w->findChild<QLineEdit *>(QStringLiteral("Text1"));
                auto *button = w->findChild<QPushButton *>(control);
                if (!text || !button) continue;
                text->setText(QStringLiteral("歌曲 99"));
                record(name, QStringLiteral("search! (Command11)"),
                       measure(ctx, probe, settle, [button] { button->click(); }));
                continue;
            }
            auto *button = w->findChild<QPushButton *>(control);
            if (!button || !button->isEnabled()) {
                std::printf("%-24s %-22s (not there or disabled)\n", qPrintable(name),
                            qPrintable(control));
                continue;
            }
            record(name,
                   button->text().left(12) + QStringLiteral(" (") + control + QStringLiteral(")"),
                   measure(ctx, probe, settle, [button] { button->click(); }));
        }
        if (name == QStringLiteral("musickqserver_data_Data")) {
            for (int i = 0; i < runs; ++i) {
                double clickMs = 0;
                const double ms = timeAllMusic(w, &clickMs);
                if (ms < 0) {
                    std::fprintf(stderr, "the all-music list showed no rows\n");
                    return 1;
                }
                allMusic.push_back(ms);
                allMusicClick.push_back(clickMs);
                while (!ctx.counts.waitForDone(0))
                    spin(20);
                spin(settle);
            }
        }
        w->close();
        spin(settle);
    }

    double worst = 0;
    QString worstStep;
    for (const Step &s : steps) {
        // Start-up has its own benchmark.
        if (s.action == QStringLiteral("open (start-up)")) continue;
        if (s.blockedMs > worst) {
            worst = s.blockedMs;
            worstStep = s.window + QLatin1Char(' ') + s.action;
        }
    }
    const double listMs = median(allMusic);
    std::printf("\nrows per table: %d\n", rows);
    std::printf("server-data all-music list, click to first rows painted: median %.1f ms, min "
                "%.1f ms (%zu runs)\n",
                listMs, minimum(allMusic), allMusic.size());
    std::printf("  of which the click (statement, first rows into the model): median %.1f ms; "
                "the rest is the grid's paint\n",
                median(allMusicClick));
    std::printf("sqlite3 shell, the same statement limit 256: median %.1f ms; the shell with "
                "\"select 1\" (its start, the file opened): median %.1f ms\n",
                shellMs, shellStartMs);
    std::printf("longest time the interface did not answer: %.1f ms (%s)\n", worst,
                qPrintable(worstStep));
    if (shellMs > 0) {
        const double ratio = listMs / shellMs;
        std::printf("target server-data list %d rows: %.2fx (0.3x): %s\n", rows, ratio,
                    ratio <= 0.3 ? "met" : "MISSED");
    }
    std::printf("target interface blocked %d rows: %.1f ms (100 ms): %s\n", rows, worst,
                worst <= 100 ? "met" : "MISSED");
    return 0;
}
