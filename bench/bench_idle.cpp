// Idle benchmark: the client started as the program starts it (runMain, offscreen) with the TV
// player, the server-data player and the settings window open, every timer ticking and nothing
// playing. Once the start-up counts are done and the windows have settled, it reads the process's
// CPU time from /proc at the start and end of the measured time and its resident size every few
// seconds, and reports the share of one core used and whether the resident size grew.
//
//   bench_idle [--seconds 60] [--rows 100000] [--data DIR] [--fresh]
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/Failure.h"
#include "platform/MediaEngine.h"
#include "players/PlayerWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace site;
using namespace site::bench;

namespace {

// User and system time of this process, in seconds, from /proc/self/stat.
double cpuSeconds()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks; // utime, stime
}

// Runs the event loop for a while, as the user would leave the windows alone.
void idleFor(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    int seconds = 60;
    int rows = 100000;
    QString data;
    bool fresh = false;
    if (!readOptions(
            QApplication::arguments(),
            {{"--seconds", &seconds}, {"--rows", &rows}, {"--data", &data}, {"--fresh", &fresh}},
            "bench_idle [--seconds N] [--rows N] [--data DIR] [--fresh]"))
        return 2;
    if (seconds < 1 || rows < 1) {
        std::fprintf(stderr, "--seconds and --rows must be positive\n");
        return 2;
    }
    const BenchSite site = siteAt(data.isEmpty() ? defaultSiteRoot(rows) : data);
    if (!ensureSite(site, rows, fresh) || !ensureServerData(site)) return 1;

    const std::unique_ptr<Client> client = startClient(site);
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    if (runMain(ctx) != FirstWindow::TvPlayer) {
        std::fprintf(stderr, "start-up did not open the TV player\n");
        return 1;
    }

    // The windows of the measurement, opened by name as their buttons open them.
    const QString serverData = QStringLiteral("musickqserver_data_Data");
    QStringList open = {QStringLiteral("music")};
    QString missing;
    for (const QString &name : {QStringLiteral("sys"), serverData}) {
        if (!ctx.windows.has(name)) {
            missing += (missing.isEmpty() ? QString() : QStringLiteral(", ")) + name;
            continue;
        }
        try {
            if (ctx.windows.show(name)) open << name;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s did not open: %s\n", qPrintable(name),
                         qPrintable(describe(e)));
            return 1;
        }
    }
    int timers = 0;
    for (const QString &name : open) {
        if (auto *player = qobject_cast<PlayerWindow *>(ctx.windows.find(name)))
            timers += player->timer()->isActive() ? 1 : 0;
    }

    // Start-up work first: the counts, the first paints and the media engine warmed after them
    // are not idling.
    ctx.counts.waitForDone();
    for (int waited = 0; waited < 60000 && !mediaEngineWarm(); waited += 200)
        idleFor(200);
    idleFor(3000);

    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    std::vector<qint64> rssKb = {statusKb("VmRSS")};
    const int step = std::min(seconds, 10);
    for (int elapsed = 0; elapsed < seconds; elapsed += step) {
        idleFor(std::min(step, seconds - elapsed) * 1000);
        rssKb.push_back(statusKb("VmRSS"));
    }
    const double cpuUsed = cpuSeconds() - cpuStart;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const double share = 100.0 * cpuUsed / wallSeconds;
    const qint64 growthKb = rssKb.back() - rssKb.front();

    std::printf("Idle for %.1f s with %s open (%d player timer(s) ticking), nothing playing, "
                "%d article rows, offscreen\n",
                wallSeconds, qPrintable(open.join(QStringLiteral(", "))), timers, rows);
    if (!missing.isEmpty()) std::printf("not available in this build: %s\n", qPrintable(missing));
    std::printf("CPU time %.3f s of %.1f s: %.2f%% of one core\n", cpuUsed, wallSeconds, share);
    std::printf("resident size every %d s (kB):", step);
    for (qint64 kb : rssKb)
        std::printf(" %lld", static_cast<long long>(kb));
    std::printf("\n");
    // A few pages of allocator noise are not growth.
    const bool flat = growthKb <= 128;
    std::printf("target idle CPU: %.2f%% of one core, resident size %+lld kB (under 1%% of one "
                "core, resident size not growing): %s\n",
                share, static_cast<long long>(growthKb), share < 1.0 && flat ? "met" : "MISSED");
    return 0;
}
