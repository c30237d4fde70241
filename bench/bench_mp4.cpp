// "MP4" benchmark: the TV player's all-videos list over an embedded catalogue of 1,000,000
// articles. The client is started as the program starts it (runMain, offscreen); once its window
// is painted, "MP4" is clicked and the time until the grid has, and has painted, its first rows is
// taken, with the process's memory before and after. The sqlite3 shell runs the same count and
// the same ordered query limited to 256 rows on the same file for comparison.
//
//   bench_mp4 [--runs N] [--sqlite-runs N] [--rows N] [--data DIR] [--fresh]
//   bench_mp4 --client --drive-c DIR --config FILE     (one client run; used by the above)
#include "BenchSite.h"
#include "BenchSupport.h"
#include "ClientMain.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "players/TvPlayerWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace site;
using namespace site::bench;

namespace {

// The patterns start with %, so an index on DefaultPic cannot narrow the search and the shell has
// to test the rows one by one.
const char kCountQuery[] = "select   count(articleid)  from article   where (DefaultPic like "
                           "'%mp4%' or DefaultPic like '%mov%'  )";
const char kListQuery[] =
    " select   *   from article   where (DefaultPic like '%mp4%'  or DefaultPic like "
    "'%mov%' )   order by  UpdateTime desc limit 256";

// Peak memory is reset to the current size so that the click's own peak can be read afterwards.
bool resetPeak()
{
    // Linux takes a 5 written to this file as the request to reset VmHWM. A failure does not stop
    // the run: it is reported as peak_reset 0, and the driver then says that the peak belongs to
    // the whole process.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Writes one "key value" line, the form in which runClients reads the figures back by key.
void printKb(const char *key, qint64 kb)
{
    std::printf("%s %lld\n", key, static_cast<long long>(kb));
}

// One measured client in a process of its own. The first paint of the window triggers the click,
// the next paint of the grid takes the figures and ends the event loop. Figures go to stdout as
// key and value lines, errors to stderr.
int runClient(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    QStringList arguments = QApplication::arguments();
    // The switch is meant for main in this program, so it is taken out before the client's own
    // command line is read.
    arguments.removeAll(QStringLiteral("--client"));
    const std::unique_ptr<Client> client = clientFromArguments(arguments);
    if (!client) return 2;
    // A null window, or one of another class, gives null here and then for both children, so the
    // single check below covers these cases.
    auto *music = dynamic_cast<TvPlayerWindow *>(openTvPlayer(*client->ctx));
    auto *grid = music ? music->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    auto *command5 = music ? music->findChild<QPushButton *>(QStringLiteral("Command5")) : nullptr;
    if (!grid || !command5) {
        std::fprintf(stderr, "the TV player has no grid or no MP4 button\n");
        return 1;
    }

    // Stays 1 unless the painted list is reached and found good, so a timeout or an exception
    // needs no assignment. The callbacks hold these locals by reference, which works because
    // exec() runs inside this function.
    int result = 1;
    qint64 clickNs = 0;
    qint64 handlerNs = 0;
    afterFirstPaint(music, [&] {
        std::printf("rows_before %d\n", grid->model()->rowCount());
        printKb("rss_before_kb", statusKb("VmRSS"));
        printKb("hwm_before_kb", statusKb("VmHWM"));
        // Must come after hwm_before_kb is printed, since the reset wipes out the peak that line
        // reports.
        std::printf("peak_reset %d\n", resetPeak() ? 1 : 0);

        // Registered before the click, so the paint that the click causes cannot be missed.
        afterFirstPaint(grid->viewport(), [&] {
            // The clock is read first, so the printing below is not part of the painted time.
            const qint64 paintedNs = monotonicNs();
            std::printf("handler_ns %lld\n", static_cast<long long>(handlerNs - clickNs));
            std::printf("painted_ns %lld\n", static_cast<long long>(paintedNs - clickNs));
            std::printf("rows_after %d\n", grid->model()->rowCount());
            std::printf("caption %s\n", qPrintable(command5->text()));
            printKb("rss_after_kb", statusKb("VmRSS"));
            printKb("hwm_after_kb", statusKb("VmHWM"));
            // A run is good only if the grid has rows and no message box was shown. The cast
            // relies on clientFromArguments having installed the printing dialogs.
            result = grid->model()->rowCount() > 0 &&
                             static_cast<PrintingDialogs &>(*client->dialogs).shown == 0
                         ? 0
                         : 1;
            // The caption's count comes when its worker is done; the list did not wait for it.
            client->ctx->counts.waitForDone();
            // Once the worker is done, the event loop gets a turn to deliver its result to the
            // button. Without that, caption_after could still show the old text.
            QCoreApplication::processEvents();
            std::printf("count_ns %lld\n", static_cast<long long>(monotonicNs() - clickNs));
            std::printf("caption_after %s\n", qPrintable(command5->text()));
            QApplication::exit(result);
        });
        clickNs = monotonicNs();
        // The handler is called directly from a callback of the event loop, and Qt does not
        // support exceptions passing through its loop, so they are caught here.
        try {
            music->onAllVideosClicked();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "MP4 failed: %s\n", qPrintable(describe(e)));
            QApplication::exit(1);
            return;
        }
        handlerNs = monotonicNs();
    });
    // Ends a client that never paints its list, which would otherwise leave the driver waiting for
    // it.
    QTimer::singleShot(120000, app.get(), [] {
        std::fprintf(stderr, "no painted list within 120 s\n");
        QApplication::exit(1);
    });
    // The value of exec() is not used, because result already tells good from bad on each way out.
    QApplication::exec();
    std::fflush(stdout);
    return result;
}

// Figures from the good runs of one set-up. A failed run adds to none of the vectors, so equal
// positions belong to the same run. The strings hold the last good run, and peakReset turns false
// once any run could not reset its peak.
struct ClientSeries
{
    std::vector<double> handlerMs;
    std::vector<double> paintedMs;
    std::vector<double> rssBeforeMb;
    std::vector<double> hwmBeforeMb; // the client's peak with its list, before the click
    std::vector<double> hwmAfterMb;  // peak over the click (after a reset), or the process's peak
    std::vector<double> lifePeakMb;  // the process's peak including the click
    std::vector<double> countMs;     // click until the caption's count was written
    QString caption;
    QString rowsBefore;
    QString rowsAfter;
    bool peakReset = true;
    int failures = 0;
};

// 153600 kB gives 150.0. Text that is not a number, such as a missing value, gives 0.
double mb(const QString &kb)
{
    return kb.toLongLong() / 1024.0;
}

void runClients(const BenchSite &site, const QString &tvIp, int runs, const QString &outPath,
                ClientSeries &s)
{
    // Without the right TV address the runs would measure another set-up, so they are not started
    // and are counted as failed.
    if (!setTvIp(site, tvIp)) {
        s.failures += runs;
        return;
    }
    // The program starts itself again with --client, so each run has a fresh process whose memory
    // peak owes nothing to earlier runs.
    const QStringList argv = {QCoreApplication::applicationFilePath(),
                              QStringLiteral("--client"),
                              QStringLiteral("--drive-c"),
                              site.driveC,
                              QStringLiteral("--config"),
                              site.configFile};
    for (int i = 0; i < runs; ++i) {
        const RunResult r =
            runProgram(argv, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, outPath);
        const QString painted = outputValue(outPath, QStringLiteral("painted_ns"));
        // A client that ended normally but printed no paint time is a failure as well. Skipping it
        // here keeps the vectors equally long.
        if (r.status != 0 || painted.isEmpty()) {
            ++s.failures;
            std::fprintf(stderr, "client run failed (status %d)\n", r.status);
            continue;
        }
        const auto value = [&outPath](const char *key) {
            return outputValue(outPath, QLatin1String(key));
        };
        s.handlerMs.push_back(value("handler_ns").toLongLong() / 1e6);
        s.paintedMs.push_back(painted.toLongLong() / 1e6);
        s.rssBeforeMb.push_back(mb(value("rss_before_kb")));
        s.hwmBeforeMb.push_back(mb(value("hwm_before_kb")));
        s.hwmAfterMb.push_back(mb(value("hwm_after_kb")));
        // After a reset hwm_after covers the click alone, so the earlier peak may be the higher
        // one: 180 MB before and 140 MB during the click give 180.
        s.lifePeakMb.push_back(std::max(s.hwmBeforeMb.back(), s.hwmAfterMb.back()));
        s.countMs.push_back(value("count_ns").toLongLong() / 1e6);
        s.caption = value("caption_after");
        s.rowsBefore = value("rows_before");
        s.rowsAfter = value("rows_after");
        s.peakReset = s.peakReset && value("peak_reset") == QLatin1String("1");
    }
}

int runDriver(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int sqliteRuns = 9;
    int rows = 1000000;
    QString data;
    bool fresh = false;
    if (!readOptions(QCoreApplication::arguments(),
                     {{"--runs", &runs},
                      {"--sqlite-runs", &sqliteRuns},
                      {"--rows", &rows},
                      {"--data", &data},
                      {"--fresh", &fresh}},
                     "bench_mp4 [--runs N] [--sqlite-runs N] [--rows N] [--data DIR] [--fresh]"))
        return 2;
    // With no runs there would be no values to take a median of, so zero is refused together with
    // negative numbers.
    if (runs < 1 || sqliteRuns < 1 || rows < 1) {
        std::fprintf(stderr, "--runs, --sqlite-runs and --rows must be positive\n");
        return 2;
    }
    // Checked before the site is built, because filling a million rows would be wasted without the
    // shell to compare with.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 shell is not installed\n");
        return 1;
    }
    const BenchSite site = siteAt(data.isEmpty() ? defaultSiteRoot(rows) : data);
    if (!ensureSite(site, rows, fresh)) return 1;
    QTemporaryDir out;
    const QString outPath = out.filePath(QStringLiteral("run.txt"));

    // The shell: both statements in one process, output thrown away; one run warms the cache.
    const QStringList shell = {sqlite3, site.databasePath,
                               QString::fromLatin1(kCountQuery) + QStringLiteral(";") +
                                   QString::fromLatin1(kListQuery) + QStringLiteral(";")};
    std::vector<double> shellMs;
    // Run 0 is the uncounted one, hence the <=: with 9 runs asked for, the shell starts ten times
    // and nine times are kept.
    for (int i = 0; i <= sqliteRuns; ++i) {
        const RunResult r = runProgram(shell, {}, QString());
        if (r.status != 0) {
            std::fprintf(stderr, "sqlite3 failed (status %d)\n", r.status);
            return 1;
        }
        if (i > 0) shellMs.push_back((r.endNs - r.startNs) / 1e6);
    }

    // The client with its TV list, then with an empty TV list (no row lies on that TV server).
    ClientSeries withList;
    ClientSeries emptyList;
    runClients(site, QString::fromLatin1(kTvIp), runs, outPath, withList);
    runClients(site, QStringLiteral("127.0.0.2:6818"), runs, outPath, emptyList);
    // The data folder may be used again by a later run, so the usual TV address is put back after
    // the empty-list runs.
    setTvIp(site, QString::fromLatin1(kTvIp));
    // Both series are needed: the times are pooled, and the memory target compares one set-up with
    // the other.
    if (withList.paintedMs.empty() || emptyList.paintedMs.empty()) {
        std::fprintf(stderr, "no successful client run\n");
        return 1;
    }

    // The click times of both set-ups are pooled, so 5 runs each give up to 10 values for the
    // medians and the ratio below.
    std::vector<double> allHandler = withList.handlerMs;
    allHandler.insert(allHandler.end(), emptyList.handlerMs.begin(), emptyList.handlerMs.end());
    std::vector<double> allPainted = withList.paintedMs;
    allPainted.insert(allPainted.end(), emptyList.paintedMs.begin(), emptyList.paintedMs.end());

    const double shellMedian = median(shellMs);
    std::printf("\"MP4\" over %d article rows (%zu client runs, %d sqlite3 runs)\n", rows,
                allPainted.size(), sqliteRuns);
    std::printf("sqlite3 shell, count + ordered query limit 256   median %8.1f ms  min %8.1f ms\n",
                shellMedian, minimum(shellMs));
    std::printf("client, click until the model has its rows     median %8.1f ms  min %8.1f ms\n",
                median(allHandler), minimum(allHandler));
    std::printf("client, click until the grid has painted them  median %8.1f ms  min %8.1f ms\n",
                median(allPainted), minimum(allPainted));
    std::printf("client, click until the caption has its count  median %8.1f ms\n",
                median(withList.countMs));
    const double ratio = median(allPainted) / shellMedian;
    std::printf("ratio to the shell (painted) %.2f, (model) %.2f\n", ratio,
                median(allHandler) / shellMedian);
    std::printf(
        "rows in the grid: before %s (with TV list), %s (empty TV list); after %s; caption %s\n",
        qPrintable(withList.rowsBefore), qPrintable(emptyList.rowsBefore),
        qPrintable(withList.rowsAfter), qPrintable(withList.caption));

    // The baseline for the memory target: the peak of a client with an empty TV list that has not
    // been clicked yet.
    const double emptyPeak = median(emptyList.hwmBeforeMb);
    std::printf("memory, medians in MB:\n");
    std::printf("  client with an empty TV list, before the click: RSS %.1f, peak %.1f\n",
                median(emptyList.rssBeforeMb), emptyPeak);
    std::printf("  client with its TV list, before the click:      RSS %.1f, peak %.1f\n",
                median(withList.rssBeforeMb), median(withList.hwmBeforeMb));
    std::printf(
        "  peak during the click (after a peak reset):     %.1f (empty list), %.1f (TV list)\n",
        median(emptyList.hwmAfterMb), median(withList.hwmAfterMb));
    if (!withList.peakReset || !emptyList.peakReset)
        std::printf("  (the peak could not be reset: the click's peak is the process's peak)\n");
    // The higher whole-process peak of the two set-ups is compared with the baseline: medians of
    // 210 and 260 MB over a baseline of 170 MB give 90 MB, which is within the 150 allowed.
    const double overEmpty =
        std::max(median(emptyList.lifePeakMb), median(withList.lifePeakMb)) - emptyPeak;
    std::printf("  peak with the MP4 list above the client with an empty list: %.1f MB "
                "(at most 150): %s\n",
                overEmpty, overEmpty <= 150 ? "met" : "MISSED");
    const int failures = withList.failures + emptyList.failures;
    if (failures) std::printf("failed client runs: %d\n", failures);
    // Judged by the painted time, not by the earlier moment when the model has its rows: 60 ms
    // against 250 ms for the shell is 0.24 and meets the target.
    std::printf("target MP4 first rows: %.2fx the shell (0.30x the shell): %s\n", ratio,
                ratio <= 0.3 ? "met" : "MISSED");
    // Only failed client runs change the exit status; a missed target is printed and still returns
    // 0.
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are searched by hand before any application object exists, because the two
    // modes need different ones: the client a QApplication, the driver only a QCoreApplication,
    // and a process may hold just one.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--client") == 0) return runClient(argc, argv);
    }
    return runDriver(argc, argv);
}
