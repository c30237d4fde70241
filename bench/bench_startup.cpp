// Start-up benchmark: runs the start-up client (embedded catalogues of 100,000 and 1,000,000
// articles) and the bare-window floor program in turn on the offscreen platform and reports the
// time from process start until each shows its painted window, as median and minimum, and their
// ratio; then one target line per catalogue size and one for Qt WebEngine.
//
//   bench_startup [--runs N] [--rows N] [--data DIR] [--fresh] [--client PROGRAM]
// --rows measures one size only; --client runs another build of the start-up client (to compare a
// change).
#include "BenchSite.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

using namespace site::bench;

namespace {

struct Series
{
    std::vector<double> readyMs; // process start until the painted window
    std::vector<double> exitMs;  // process start until the process ended
    std::vector<double> cpuMs;   // user and system time of the whole run
    std::vector<double> rssMb;
    std::vector<double> phaseMs[5]; // start to main, QApplication, context, runMain, first paint
    QString rows;
    QString webEngine;
    QString mediaBackend;
    QString multimedia;
    int failures = 0;
};

void runOnce(const QStringList &argv, const QString &outPath, Series &s)
{
    const RunResult r =
        runProgram(argv, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, outPath, true);
    const QString ready = outputValue(outPath, QStringLiteral("ready_ns"));
    if (r.status != 0 || ready.isEmpty()) {
        ++s.failures;
        std::fprintf(stderr, "%s failed (status %d)\n", qPrintable(argv.first()), r.status);
        return;
    }
    s.readyMs.push_back(ready.toLongLong() / 1e6);
    s.exitMs.push_back((r.endNs - r.startNs) / 1e6);
    s.cpuMs.push_back(r.cpuMs);
    s.rssMb.push_back(outputValue(outPath, QStringLiteral("rss_kb")).toLongLong() / 1024.0);
    const char *const phases[] = {"main_ns", "phase_app_ns", "phase_context_ns", "phase_runmain_ns",
                                  "phase_paint_ns"};
    for (int i = 0; i < 5; ++i) {
        const QString v = outputValue(outPath, QLatin1String(phases[i]));
        if (!v.isEmpty()) s.phaseMs[i].push_back(v.toLongLong() / 1e6);
    }
    s.rows = outputValue(outPath, QStringLiteral("rows"));
    s.mediaBackend = outputValue(outPath, QStringLiteral("media_backend"));
    s.multimedia = outputValue(outPath, QStringLiteral("multimedia"));
    const QString webEngine = outputValue(outPath, QStringLiteral("webengine"));
    if (!webEngine.isEmpty() && webEngine != s.webEngine)
        s.webEngine =
            s.webEngine.isEmpty() ? webEngine : s.webEngine + QLatin1Char(';') + webEngine;
}

void printSeries(const char *name, const Series &s)
{
    std::printf(
        "%-34s median %7.1f ms  min %7.1f ms | to exit %7.1f ms, CPU %7.1f ms | RSS %5.1f MB\n",
        name, median(s.readyMs), minimum(s.readyMs), median(s.exitMs), median(s.cpuMs),
        median(s.rssMb));
}

struct Measured
{
    int rows = 0;
    double ratio = 0;
    bool ok = false;
    QString webEngine;
    QString mediaBackend;
};

// Both programs in turn at one catalogue size; prints the series and the client's phases.
Measured measure(int rows, int runs, const QString &data, bool fresh, QString clientProgram)
{
    Measured m;
    m.rows = rows;
    const BenchSite site = siteAt(data.isEmpty() ? defaultSiteRoot(rows) : data);
    if (!ensureSite(site, rows, fresh)) return m;

    const QString dir = QCoreApplication::applicationDirPath();
    if (clientProgram.isEmpty()) clientProgram = dir + QStringLiteral("/bench_startup_client");
    const QStringList client = {clientProgram, QStringLiteral("--drive-c"), site.driveC,
                                QStringLiteral("--config"), site.configFile};
    const QStringList floor = {dir + QStringLiteral("/bench_startup_floor")};
    const QStringList textFloor = {floor.first(), QStringLiteral("--text")};
    QTemporaryDir out;
    const QString outPath = out.filePath(QStringLiteral("run.txt"));

    // One run each to warm the file cache, then the two programs in turn.
    Series warm;
    runOnce(floor, outPath, warm);
    runOnce(client, outPath, warm);
    runOnce(textFloor, outPath, warm);
    Series floorRuns;
    Series clientRuns;
    Series textRuns;
    for (int i = 0; i < runs; ++i) {
        runOnce(floor, outPath, floorRuns);
        runOnce(client, outPath, clientRuns);
        runOnce(textFloor, outPath, textRuns);
    }
    if (floorRuns.readyMs.empty() || clientRuns.readyMs.empty()) {
        std::fprintf(stderr, "no successful run with %d rows\n", rows);
        return m;
    }

    std::printf(
        "Start-up until the first painted window, %d article rows, %d runs each, offscreen\n", rows,
        runs);
    printSeries("floor (QApplication + QWidget)", floorRuns);
    printSeries("client (TV player with its list)", clientRuns);
    if (!textRuns.readyMs.empty()) printSeries("text floor (+ a 30-row CJK table)", textRuns);
    std::printf("client / floor: ratio of medians %.2f, of minimums %.2f\n",
                median(clientRuns.readyMs) / median(floorRuns.readyMs),
                minimum(clientRuns.readyMs) / minimum(floorRuns.readyMs));
    // The yardstick: a window that shows some text pays what any text costs on this machine.
    if (!textRuns.readyMs.empty()) m.ratio = median(clientRuns.readyMs) / median(textRuns.readyMs);
    const Series &c = clientRuns;
    if (!c.phaseMs[3].empty()) {
        std::printf(
            "client phases (medians): to main %.1f, QApplication %.1f, context %.1f, runMain "
            "(connect, window, Load, show) %.1f, first paint %.1f ms\n",
            median(c.phaseMs[0]), median(c.phaseMs[1]), median(c.phaseMs[2]), median(c.phaseMs[3]),
            median(c.phaseMs[4]));
    }
    std::printf("floor phase to main (median) %.1f ms\n", median(floorRuns.phaseMs[0]));
    // What showing any text costs here; the client's own work is the difference.
    if (!textRuns.readyMs.empty())
        std::printf("text floor / floor %.2f; client / text floor %.2f (ratios of medians)\n",
                    median(textRuns.readyMs) / median(floorRuns.readyMs),
                    median(clientRuns.readyMs) / median(textRuns.readyMs));
    std::printf("ratio of CPU time (whole runs) %.2f\n",
                median(clientRuns.cpuMs) / median(floorRuns.cpuMs));
    std::printf("rows in the TV player's grid: %s\n", qPrintable(clientRuns.rows));
    std::printf("media backend mapped at that moment: %s\n",
                qPrintable(clientRuns.mediaBackend.isEmpty() ? QStringLiteral("(unknown)")
                                                             : clientRuns.mediaBackend));
    std::printf("Qt Multimedia mapped at that moment: %s\n",
                qPrintable(clientRuns.multimedia.isEmpty() ? QStringLiteral("(unknown)")
                                                           : clientRuns.multimedia));
    if (floorRuns.failures || clientRuns.failures || textRuns.failures)
        std::printf("failed runs: floor %d, client %d, text floor %d\n", floorRuns.failures,
                    clientRuns.failures, textRuns.failures);
    std::printf("\n");
    m.webEngine = clientRuns.webEngine;
    m.mediaBackend = clientRuns.mediaBackend;
    m.ok = !floorRuns.failures && !clientRuns.failures && !textRuns.failures;
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    std::vector<int> rowCounts = {100000, 1000000};
    QString data;
    bool fresh = false;
    QString clientProgram;
    QString rowsOnly; // a text, so that an absent --rows is told apart from a wrong one
    if (!readOptions(QCoreApplication::arguments(),
                     {{"--runs", &runs},
                      {"--rows", &rowsOnly},
                      {"--data", &data},
                      {"--fresh", &fresh},
                      {"--client", &clientProgram}},
                     "bench_startup [--runs N] [--rows N] [--data DIR] [--fresh] [--client "
                     "PROGRAM]"))
        return 2;
    if (!rowsOnly.isNull()) rowCounts = {rowsOnly.toInt()};
    if (runs < 1 || rowCounts.front() < 1) {
        std::fprintf(stderr, "--runs and --rows must be positive\n");
        return 2;
    }
    if (!data.isEmpty() && rowCounts.size() > 1) {
        std::fprintf(stderr, "--data needs --rows: one folder holds one catalogue size\n");
        return 2;
    }

    std::vector<Measured> results;
    for (int rows : rowCounts)
        results.push_back(measure(rows, runs, data, fresh, clientProgram));

    // The targets, one line each, last.
    bool allRan = true;
    QString webEngine;
    for (const Measured &m : results) {
        allRan = allRan && m.ok;
        if (m.ratio <= 0) {
            std::printf("target start-up %d rows: no run (1.20x the text floor): MISSED\n", m.rows);
            continue;
        }
        std::printf("target start-up %d rows: %.2fx the text floor (1.20x the text floor): %s\n",
                    m.rows, m.ratio, m.ratio <= 1.2 ? "met" : "MISSED");
        if (!m.webEngine.isEmpty() && m.webEngine != QLatin1String("none"))
            webEngine = m.webEngine;
        else if (webEngine.isEmpty())
            webEngine = m.webEngine;
    }
    if (webEngine.isEmpty()) webEngine = QStringLiteral("(unknown)");
    std::printf("target WebEngine at start-up: %s (none): %s\n", qPrintable(webEngine),
                webEngine == QLatin1String("none") ? "met" : "MISSED");
    return allRan ? 0 : 1;
}
