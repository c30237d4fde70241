// Titles one after another, as unattended play goes through a list: the client is started as
// the program starts it (offscreen), its TV player plays the first row of a list whose every
// third title is a page, not a media file, and the automatic advance goes on for --minutes. A
// 10 ms timer on the interface thread records how late it fires; each title is charged with the
// worst lateness from its start (the old title's end included) to the next title's start, and
// with the part of that tick the interface thread spent waiting for a processor (its run-queue
// wait, from /proc), which on a busy machine is most of it. The resident size and the heap in
// use are taken every half minute, each time at the same point of the cycle (a page has just
// failed: no pipeline is there); their growth an hour is the slope of a line through the
// samples after the first two minutes.
//
//   bench_titles [--minutes 10] [--load N] [--clip FILE] [--data DIR] [--fresh]
#include "BenchServer.h"
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/MediaEngine.h"
#include "players/PlayerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <malloc.h>

using namespace site;
using namespace site::bench;

namespace {

constexpr int kArticles = 1000;
constexpr int kNotMediaEvery = 3;
constexpr int kTickMs = 10;
constexpr int kSampleMs = 30000;
constexpr int kLevelMs = 120000;

// Bytes the allocator hands out now (all arenas): tells a leak from the allocator's own
// keeping when the resident size grows.
qint64 heapInUseKb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>((m.uordblks + m.hblkhd) / 1024);
}

// kB per hour: the slope of the least-squares line through (ms, kB).
double perHour(const std::vector<std::pair<double, double>> &samples)
{
    const double n = static_cast<double>(samples.size());
    if (n < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d * 3600000.0;
}

struct Title
{
    bool media = true;
    double worstMs = 0; // the interface's worst lateness until the next title's start
    double waitMs = 0;  // of that tick, the time the thread waited for a processor
    double cpuMs = 0;   // and the time it ran
    bool sampled = false;
};

// The calling thread's time on a processor and its run-queue wait so far (the first two fields
// of its schedstat), in ns.
std::pair<qint64, qint64> schedstatNs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    const QList<QByteArray> fields = f.readAll().split(' ');
    return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    int minutes = 10;
    int load = 0;
    QString clip = QStringLiteral(SITECLIENT_SOURCE_DIR "/demo/media/demo-testcard.mp4");
    QString data;
    bool fresh = false;
    if (!readOptions(QApplication::arguments(),
                     {{"--minutes", &minutes},
                      {"--load", &load},
                      {"--clip", &clip},
                      {"--data", &data},
                      {"--fresh", &fresh}},
                     "bench_titles [--minutes 10] [--load N] [--clip FILE] [--data DIR] "
                     "[--fresh]"))
        return 2;
    QFile clipFile(clip);
    if (!clipFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the clip %s\n", qPrintable(clip));
        return 2;
    }
    BenchServer server;
    server.serveSuffix(QStringLiteral(".page.mp4"),
                       {"text/html", "<html><body><p>not a video</p></body></html>"});
    server.serveSuffix(QStringLiteral(".mp4"), {"video/mp4", clipFile.readAll()});
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 2;
    }
    const BenchSite site = siteAt(data.isEmpty() ? defaultSiteRoot(kArticles) : data);
    if (!ensureSite(site, kArticles, fresh) ||
        !pointTitlesAt(site, server.base(), kNotMediaEvery) || !setTvIp(site, server.base().mid(7)))
        return 2;

    const std::unique_ptr<Client> client = startClient(site);
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    if (runMain(ctx) != FirstWindow::TvPlayer) {
        std::fprintf(stderr, "start-up did not open the TV player\n");
        return 1;
    }
    auto *music = qobject_cast<PlayerWindow *>(ctx.windows.find(QStringLiteral("music")));
    auto *play = music ? music->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
    if (!play) {
        std::fprintf(stderr, "the TV player has no play button\n");
        return 1;
    }
    // Start-up's own work first: the counts and the media engine's warm-up.
    for (int waited = 0; waited < 60000 && !mediaEngineWarm(); waited += 100)
        spin(100);
    ctx.counts.waitForDone();

    const std::unique_ptr<BusyLoad> busy = load > 0 ? std::make_unique<BusyLoad>(load) : nullptr;
    std::vector<Title> titles;
    std::vector<std::pair<double, double>> rss, heap;
    QString url;
    qint64 last = monotonicNs();
    std::pair<qint64, qint64> lastStat = schedstatNs();
    qint64 lastSampleMs = -kSampleMs;
    QElapsedTimer run;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        // A tick made late by a title's start comes after the start: its lateness is the new
        // title's.
        const qint64 now = monotonicNs();
        const std::pair<qint64, qint64> stat = schedstatNs();
        const double late = std::max(0.0, (now - last) / 1e6 - kTickMs);
        const double ran = (stat.first - lastStat.first) / 1e6;
        const double waited = (stat.second - lastStat.second) / 1e6;
        last = now;
        lastStat = stat;
        MediaPlayer &player = music->player();
        if (player.url() != url) {
            url = player.url();
            titles.push_back({!url.endsWith(QLatin1String(".page.mp4")), late, waited, ran});
        } else if (!titles.empty() && late > titles.back().worstMs) {
            titles.back().worstMs = late;
            titles.back().waitMs = waited;
            titles.back().cpuMs = ran;
        }
        // A page that has failed: the same point of every cycle, with no pipeline there.
        Title *current = titles.empty() ? nullptr : &titles.back();
        const qint64 ms = run.elapsed();
        if (current && !current->media && !current->sampled && !player.errorText().isEmpty() &&
            ms - lastSampleMs >= kSampleMs) {
            current->sampled = true;
            lastSampleMs = ms;
            if (ms < kLevelMs) return;
            rss.emplace_back(ms, static_cast<double>(statusKb("VmRSS")));
            heap.emplace_back(ms, static_cast<double>(heapInUseKb()));
            std::printf("%5.1f min: %zu titles, resident %lld kB, heap in use %lld kB\n",
                        ms / 60000.0, titles.size(), static_cast<long long>(rss.back().second),
                        static_cast<long long>(heap.back().second));
            std::fflush(stdout);
        }
    });
    run.start();
    tick.start(kTickMs);
    play->click();
    spin(minutes * 60000);
    tick.stop();

    // The title still playing has no next start to close its figure.
    if (!titles.empty()) titles.pop_back();
    struct Worst
    {
        double ms = 0, waitMs = 0, cpuMs = 0;
        int titles = 0;
        void take(const Title &t)
        {
            ++titles;
            if (t.worstMs <= ms) return;
            ms = t.worstMs;
            waitMs = t.waitMs;
            cpuMs = t.cpuMs;
        }
    } all, media, afterFailure, notMedia;
    for (size_t i = 0; i < titles.size(); ++i) {
        const Title &t = titles[i];
        all.take(t);
        if (!t.media)
            notMedia.take(t);
        else if (i > 0 && !titles[i - 1].media)
            afterFailure.take(t);
        else
            media.take(t);
    }
    const double worst = all.ms;
    const double perTitleHour = titles.empty() ? 0 : titles.size() * 60.0 / minutes;
    std::printf("\n%d minutes, %zu titles (%.0f an hour), %d busy processes beside the client\n",
                minutes, titles.size(), perTitleHour, busy ? busy->size() : 0);
    std::printf("longest the interface did not answer, from a title's start to the next one's:\n");
    for (const auto &[name, w] :
         {std::pair<const char *, const Worst &>{"a clip after a clip", media},
          {"a clip after a failed title", afterFailure},
          {"a page that is not media", notMedia}})
        std::printf("  %-28s %7.1f ms: %.1f ms running, %.1f ms waiting for a processor, the "
                    "rest waiting for something else (%d titles)\n",
                    name, w.ms, w.cpuMs, w.waitMs, w.titles);
    const double rssPerHour = perHour(rss);
    std::printf("resident size after the first %d minutes, taken as a page has failed: %+.0f kB an "
                "hour (heap in use %+.0f kB an hour), from %zu samples\n",
                kLevelMs / 60000, rssPerHour, perHour(heap), rss.size());
    if (titles.size() < 10 || rss.size() < 4) {
        std::printf("too few titles or samples for the targets: run longer\n");
        return 1;
    }
    std::printf("target title start interface blocked: %.1f ms (100 ms): %s\n", worst,
                worst <= 100 ? "met" : "MISSED");
    std::printf("target memory per hour of titles: %.0f kB (1024 kB): %s\n", rssPerHour,
                rssPerHour <= 1024 ? "met" : "MISSED");
    std::fflush(stdout);
    return 0;
}
