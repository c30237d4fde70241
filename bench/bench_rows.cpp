// Big-list benchmark: every table of the site holds a million rows (articles, my music, the
// server-data music and videos). The client is started as the program starts it (offscreen);
// each player window (TV player, server-data, v318, av2, my music) is opened in turn and each of
// its list buttons clicked, while a 10 ms timer on the interface thread records how late it
// fires: the longest time the interface did not answer. The server-data window's all-music list
// is also timed from the click until its first rows are painted, against a bare Qt program that
// runs the same statement into a QSqlQueryModel and paints a QTableView (bench_rows_floor), and
// the sqlite3 shell running it with limit 256.
//
// It runs on two layouts of the data: the usual one, where the rows a list wants come first in
// its index, and one where they lie at the end (empty and small featured directories, the av
// rows older than all others, favourites, pinned and recommended rows among the oldest); each
// quiet and beside busy processes (two per core unless --load says otherwise). The measuring is
// done by this program run as a child with --measure, once per layout and load.
//
//   bench_rows [--rows 1000000] [--runs 5] [--settle 300] [--layout usual|end|both]
//              [--load N] [--data DIR] [--fresh]
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/Startup.h"
#include "catalogue/BackgroundCount.h"
#include "catalogue/EmbeddedSchema.h"
#include "core/AppContext.h"
#include "core/ClientConfig.h"
#include "platform/Failure.h"
#include "players/DataControl.h"
#include "players/Mp3Window.h"
#include "players/PlayerWindow.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// The rows each list wants moved to the end of its index: the av rows older than every other
// row; favourites, pinned and recommended rows only among the oldest; featured directories
// that are empty or hold a few of the oldest rows, first among the buttons. Done once per data
// folder (the empty directory's class row marks it).
bool applyEndLayout(const BenchSite &site, const QString &videoTag, const QString &avTag)
{
    const auto run = [](const QString &path, const QList<std::pair<QString, QVariantList>> &sql,
                        const QString &done) {
        return withDatabaseFile(path, [&](QSqlDatabase &db, QSqlQuery &q) {
            if (q.exec(done) && q.next() && q.value(0).toInt() > 0) return true;
            if (!db.transaction()) return false;
            for (const auto &[statement, values] : sql) {
                q.prepare(statement);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (!q.exec()) return false;
            }
            return db.commit();
        });
    };
    const QString oldest = QStringLiteral(" order by addtime limit 3)");
    const bool data = run(
        serverDataPath(site),
        {{QStringLiteral("update Performance set addtime = datetime(addtime, '-20 years') where "
                         "id_key = ?"),
          {avTag}},
         {QStringLiteral("update Performance set title9 = null, title19 = null where title9 is "
                         "not null or title19 is not null"),
          {}},
         {QStringLiteral("update Performance set title9 = '加入收藏夹', title19 = '置顶' where id "
                         "in (select id from Performance where id_key = ?") +
              oldest,
          {videoTag}},
         {QStringLiteral("update Performance set title9 = '加入收藏夹', title19 = '置顶' where id "
                         "in (select id from Performance where id_key = ?") +
              oldest,
          {avTag}},
         {QStringLiteral("update Performance set pid_key = '精选小' where id in (select id from "
                         "Performance where id_key = ?") +
              oldest,
          {videoTag}},
         {QStringLiteral("update Performance set pid_key = '类小' where id in (select id from "
                         "Performance where id_key = ?") +
              oldest,
          {avTag}},
         {QStringLiteral("update Performance set pid = 0 where pid between 1 and 5"), {}},
         {QStringLiteral("update Performance set pid = 2 where id in (select id from "
                         "Performance where id_key = ?") +
              oldest,
          {avTag}},
         {QStringLiteral("update usermusic set do1 = null, UserId = '用户0' where do1 is not null "
                         "or UserId = '系统推荐'"),
          {}},
         {QStringLiteral("update usermusic set do1 = '加入收藏夹' where id in (select id from "
                         "usermusic") +
              oldest,
          {}},
         {QStringLiteral("delete from Class where ParentID in (993, 1073)"), {}},
         {QStringLiteral("insert into Class (Classid, ParentID, ClassName, LinkUrl) values (11, "
                         "993, '精选空', ''), (12, 993, '精选小', ''), (13, 993, '精选一', ''), "
                         "(21, 1073, '类空', ''), (22, 1073, '类小', ''), (23, 1073, '类一', '')"),
          {}}},
        QStringLiteral("select count(*) from Class where ClassName = '精选空'"));
    // The TV player's first featured directory empty, its second a few of the oldest rows.
    const bool catalogue =
        run(site.databasePath,
            {{QStringLiteral("update article set classid = 0 where classid = 1 or (classid = 2 and "
                             "articleid not in (select articleid from article where classid = 2 "
                             "order by UpdateTime limit 3))"),
              {}}},
            QStringLiteral("select count(*) = 0 from article where classid = 1"));
    return data && catalogue;
}

struct Step
{
    QString window;
    QString action;
    double blockedMs = 0;
};

// The data control of a player window, or none.
DataControl *dataOf(QWidget *window)
{
    if (auto *player = qobject_cast<PlayerWindow *>(window)) return &player->dataControl();
    if (auto *music = qobject_cast<Mp3Window *>(window)) return &music->dataControl();
    return nullptr;
}

// A window still waits for its rows: they are read off the interface thread.
bool listsPending()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *player = qobject_cast<PlayerWindow *>(window); player && player->loadPending())
            return true;
        if (auto *music = qobject_cast<Mp3Window *>(window); music && music->loadPending())
            return true;
        if (DataControl *data = dataOf(window); data && data->loading()) return true;
    }
    return false;
}

// Clicks a control the way a user does, then lets the window answer: its rows arrive, the counts
// it started run to their end and a settle time passes, the probe ticking all along.
double measure(AppContext &ctx, LatenessProbe &probe, int settle, const std::function<void()> &act)
{
    probe.reset();
    act();
    spin(settle);
    while (listsPending() || !ctx.counts.waitForDone(0))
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
    DataControl *data = dataOf(window);
    if (!button || !grid || !grid->model() || !data) return -1;
    // The click starts the statement off the interface thread and returns; the grid shows the
    // old list until the new rows are in, so the wait ends with the first paint after them.
    struct PaintWatch : QObject
    {
        bool rowsIn = false;
        qint64 paintedNs = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && rowsIn && paintedNs == 0) paintedNs = monotonicNs();
            return false;
        }
    } watch;
    const QMetaObject::Connection arrived = QObject::connect(
        data, &DataControl::refreshed, &watch, [&watch, grid] {
            watch.rowsIn = true;
            grid->viewport()->update();
        });
    grid->viewport()->installEventFilter(&watch);
    const qint64 t0 = monotonicNs();
    button->click();
    *clickMs = (monotonicNs() - t0) / 1e6;
    // A list that fails never paints: give up after a minute rather than wait for ever.
    while (watch.paintedNs == 0 && monotonicNs() - t0 < 60'000'000'000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(arrived);
    if (watch.paintedNs == 0) {
        grid->viewport()->removeEventFilter(&watch);
        return -1;
    }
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

// The child's part: the client on one data folder, every window and list button in turn. It
// prints "step<TAB>WINDOW<TAB>ACTION<TAB>MS" for each step's worst lateness and
// "list<TAB>MS<TAB>CLICK_MS" for each timed all-music list.
int measureClient(const BenchSite &site, int runs, int settle)
{
    const std::unique_ptr<Client> client = startClient(site);
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    LatenessProbe probe;
    probe.start();
    const auto record = [](const QString &window, const QString &action, double ms) {
        std::printf("step\t%s\t%s\t%.1f\n", qPrintable(window), qPrintable(action), ms);
        std::fflush(stdout);
    };

    // The TV player opens with the program.
    record(QStringLiteral("music"), QStringLiteral("open (start-up)"),
           measure(ctx, probe, settle, [&ctx] {
               if (runMain(ctx) != FirstWindow::TvPlayer)
                   std::fprintf(stderr, "start-up did not open the TV player\n");
           }));

    const QStringList lists = {QStringLiteral("Command2"), QStringLiteral("Command3"),
                               QStringLiteral("Command5"), QStringLiteral("Command7(0)"),
                               QStringLiteral("Command7(1)")};
    const std::vector<std::pair<QString, QStringList>> windows = {
        {QStringLiteral("music"),
         {QStringLiteral("Command5"), QStringLiteral("Command7(0)"),
          QStringLiteral("Command7(1)")}},
        {QStringLiteral("musickqserver_data_Data"), lists},
        {QStringLiteral("musicav"), lists},
        {QStringLiteral("av2"), lists},
        {QStringLiteral("mp3"), {QStringLiteral("do1"), QStringLiteral("Command11")}},
    };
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
            if (!button || !button->isEnabled()) continue;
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
                std::printf("list\t%.3f\t%.3f\n", ms, clickMs);
                std::fflush(stdout);
                while (!ctx.counts.waitForDone(0))
                    spin(20);
                spin(settle);
            }
        }
        w->close();
        spin(settle);
    }
    return 0;
}

// One run of the child and of the floor beside it, on one layout under one load.
struct Run
{
    QString layout;
    int load = 0;
    struct Step
    {
        QString window, action;
        double ms = 0;
    };
    std::vector<Step> steps;
    std::vector<double> list, listClick, floor;
};

QStringList lines(const QString &outPath, const QString &key)
{
    QStringList found;
    QFile f(outPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
    const QString prefix = key + QLatin1Char('\t');
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(prefix)) found << text.mid(prefix.size());
    }
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    // The TV player is closed and opened again like the others.
    QApplication::setQuitOnLastWindowClosed(false);
    int rows = 1000000;
    int runs = 5;
    int settle = 300;
    int load = BusyLoad::twoPerCore();
    bool fresh = false;
    bool child = false;
    QString data;
    QString layoutOption = QStringLiteral("both");
    if (!readOptions(QApplication::arguments(),
                     {{"--rows", &rows},
                      {"--runs", &runs},
                      {"--settle", &settle},
                      {"--layout", &layoutOption},
                      {"--load", &load},
                      {"--data", &data},
                      {"--fresh", &fresh},
                      {"--measure", &child}},
                     "bench_rows [--rows N] [--runs N] [--settle MS] [--layout usual|end|both] "
                     "[--load N] [--data DIR] [--fresh]"))
        return 2;
    if (data.isEmpty()) data = defaultSiteRoot(rows);
    if (child) return measureClient(siteAt(data), runs, settle);

    QStringList layouts;
    if (layoutOption != QStringLiteral("end")) layouts << QStringLiteral("usual");
    if (layoutOption != QStringLiteral("usual")) layouts << QStringLiteral("end");
    const QString self = QApplication::applicationFilePath();
    const QString floorProgram =
        QApplication::applicationDirPath() + QStringLiteral("/bench_rows_floor");
    const QString listStatement = QString::fromUtf8(kAllMusicList);
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("out.txt"));
    std::vector<Run> done;
    for (const QString &layout : layouts) {
        const BenchSite site =
            siteAt(layout == QStringLiteral("usual") ? data : data + QStringLiteral("-end"));
        if (!ensureSite(site, rows, fresh) || !ensureServerData(site)) return 1;
        if (!setTvIp(site, QString::fromLatin1(kTvIp))) return 1;
        const ClientConfig config = ClientConfig::load(site.configFile);
        const QString videoTag = config.text(ConfigText::VideoTag);
        const QString avTag = config.text(ConfigText::AvTag);
        if (!ensureBigTables(site, rows, videoTag, avTag)) return 1;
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
        if (layout == QStringLiteral("end") && !applyEndLayout(site, videoTag, avTag)) return 1;

        const double shellMs =
            shellTime(serverDataPath(site), runs, listStatement + QStringLiteral(" limit 256;"));
        const double shellStartMs =
            shellTime(serverDataPath(site), runs, QStringLiteral("select 1;"));
        std::printf("%s layout: sqlite3 shell, the all-music statement limit 256: median %.1f "
                    "ms; the shell with \"select 1\" (its start, the file opened): median %.1f "
                    "ms\n",
                    qPrintable(layout), shellMs, shellStartMs);
        std::fflush(stdout);

        for (const int busy : load > 0 ? std::vector<int>{0, load} : std::vector<int>{0}) {
            Run r;
            r.layout = layout;
            r.load = busy;
            const std::unique_ptr<BusyLoad> beside =
                busy > 0 ? std::make_unique<BusyLoad>(busy) : nullptr;
            const RunResult c =
                runProgram({self, QStringLiteral("--measure"), QStringLiteral("--data"), site.root,
                            QStringLiteral("--runs"), QString::number(runs),
                            QStringLiteral("--settle"), QString::number(settle)},
                           {}, out);
            for (const QString &line : lines(out, QStringLiteral("step"))) {
                const QStringList f = line.split(QLatin1Char('\t'));
                r.steps.push_back({f.value(0), f.value(1), f.value(2).toDouble()});
            }
            for (const QString &line : lines(out, QStringLiteral("list"))) {
                r.list.push_back(line.section(QLatin1Char('\t'), 0, 0).toDouble());
                r.listClick.push_back(line.section(QLatin1Char('\t'), 1, 1).toDouble());
            }
            const RunResult f = runProgram(
                {floorProgram, serverDataPath(site), listStatement, QString::number(runs)}, {},
                out);
            for (const QString &v : outputValues(out, QStringLiteral("floor_ms")))
                r.floor.push_back(v.toDouble());
            if (c.status != 0 || f.status != 0 || r.list.empty() || r.floor.empty()) {
                std::fprintf(stderr,
                             "the %s run beside %d busy processes failed (client %d, "
                             "floor %d)\n",
                             qPrintable(layout), busy, c.status, f.status);
                return 1;
            }
            std::printf("\n%s layout, %d busy processes beside the client:\n", qPrintable(layout),
                        busy);
            for (const Run::Step &step : r.steps)
                std::printf("  %-24s %-22s %8.1f ms\n", qPrintable(step.window),
                            qPrintable(step.action), step.ms);
            std::printf("  server-data all-music list, click to first rows painted: median %.1f "
                        "ms (the click itself %.1f ms); the floor program: median %.1f ms\n",
                        median(r.list), median(r.listClick), median(r.floor));
            std::fflush(stdout);
            done.push_back(std::move(r));
        }
    }

    double worst = 0, worstRatio = 0;
    QString worstStep, worstRatioRun;
    for (const Run &r : done) {
        const QString where = QStringLiteral("%1 layout, %2 busy").arg(r.layout).arg(r.load);
        for (const Run::Step &s : r.steps) {
            // Start-up has its own benchmark.
            if (s.action == QStringLiteral("open (start-up)") || s.ms <= worst) continue;
            worst = s.ms;
            worstStep = where + QStringLiteral(": ") + s.window + QLatin1Char(' ') + s.action;
        }
        const double ratio = median(r.list) / median(r.floor);
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worstRatioRun = where;
        }
    }
    std::printf("\nrows per table: %d\n", rows);
    std::printf("longest time the interface did not answer: %.1f ms (%s)\n", worst,
                qPrintable(worstStep));
    std::printf("target server-data list %d rows: %.2fx the floor (1.2x) (%s): %s\n", rows,
                worstRatio, qPrintable(worstRatioRun), worstRatio <= 1.2 ? "met" : "MISSED");
    std::printf("target interface blocked %d rows: %.1f ms (100 ms): %s\n", rows, worst,
                worst <= 100 ? "met" : "MISSED");
    return 0;
}
