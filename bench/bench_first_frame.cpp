// The first video frame after "play": the TV player of a running, painted client against mpv
// started cold on the same clip and address, in the same run; and the longest the client's
// interface did not answer from the click to that frame, quiet and beside busy processes (two
// per core unless --load says otherwise). See README.md.
#include "BenchServer.h"
#include "BenchSite.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace site::bench;

namespace {

// Names the default data folder and also sets how many rows ensureSite asks for, so the two cannot
// drift apart.
constexpr int kArticles = 1000;

// mpv started cold on the address, timed from just before its start to its own report of the
// first video frame shown ("first video frame after restart shown", printed with -v when the
// video output has taken the first decoded frame). -1 when it did not get there.
double mpvFirstFrameMs(const QString &mpv, const QString &url, const QString &vo)
{
    // The awaited line is looked for in one buffer, so both output streams are merged and it does
    // not matter which one mpv writes it to.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Read before start(), so creating the process and loading mpv count towards its figure.
    const qint64 start = monotonicNs();
    p.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--vo=") + vo,
                  QStringLiteral("--frames=1"), QStringLiteral("-v"), url});
    // Output is gathered across reads because the awaited line may arrive in two pieces, and
    // neither piece alone would match.
    QByteArray seen;
    double ms = -1;
    QElapsedTimer limit;
    limit.start();
    // Three things end the wait: the line was seen, 20 s have passed, or mpv is no longer running.
    // The last two leave ms at -1.
    while (ms < 0 && limit.elapsed() < 20000 && p.state() != QProcess::NotRunning) {
        // Waiting at most 100 ms at a time lets a silent mpv still run into the time limit above.
        if (!p.waitForReadyRead(100)) continue;
        seen += p.readAll();
        if (seen.contains("first video frame after restart shown"))
            ms = (monotonicNs() - start) / 1e6;
    }
    // After a match or a timeout mpv may still be running. It is killed and waited for, so that it
    // takes no CPU time from the client run that follows.
    p.kill();
    p.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    int settle = 2000;
    QString clip = QStringLiteral(SITECLIENT_SOURCE_DIR "/demo/media/demo-testcard.mp4");
    QString dataDir;
    // applicationDirPath() needs the application object, so app has to be constructed before this
    // default is worked out.
    QString clientProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_first_frame_client");
    QString vo = QStringLiteral("null");
    int load = BusyLoad::twoPerCore();
    bool fresh = false;
    if (!readOptions(QCoreApplication::arguments(),
                     {{"--runs", &runs},
                      {"--settle", &settle},
                      {"--clip", &clip},
                      {"--data", &dataDir},
                      {"--client", &clientProgram},
                      {"--vo", &vo},
                      {"--load", &load},
                      {"--fresh", &fresh}},
                     "bench_first_frame [--runs 7] [--settle 2000] [--clip FILE] [--data DIR] "
                     "[--fresh] [--client PROGRAM] [--vo null|x11] [--load N]"))
        return 2;

    QFile clipFile(clip);
    if (!clipFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the clip %s\n", qPrintable(clip));
        return 2;
    }
    BenchServer server;
    // The clip is read whole and registered under the suffix .mp4, which is also how the address
    // given to mpv below ends.
    server.serveSuffix(QStringLiteral(".mp4"), {"video/mp4", clipFile.readAll()});
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 2;
    }
    const BenchSite site = siteAt(dataDir.isEmpty() ? defaultSiteRoot(kArticles) : dataDir);
    if (!ensureSite(site, kArticles, fresh) || !pointTitlesAt(site, server.base()) ||
        !setTvIp(site, server.base().mid(7)))
        return 2;
    const QString url = server.base() + QStringLiteral("/tv_iis_tessavane_com/clip1.mp4");

    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) std::printf("mpv is not installed (apt-get install mpv): no anchor\n");
    QStringList env = {QStringLiteral("BENCH_SETTLE_MS=%1").arg(settle)};
    // Offscreen is only the fallback when neither a Qt platform nor an X display is set; otherwise
    // the client uses what the environment names.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("client.txt"));

    std::vector<double> client, click, anchor, blocked, blockedLoaded;
    int warm = 0;
    // Runs the client once and leaves its figures in the file at out. An exit status of 0 is not
    // enough: first_frame_ns must be there too, or the run counts as failed and ends the
    // benchmark.
    const auto runClient = [&](int busy, RunResult &r) {
        // Held until the lambda returns, so the busy processes span the whole client run; with
        // busy at 0 none are created.
        const std::unique_ptr<BusyLoad> beside =
            busy > 0 ? std::make_unique<BusyLoad>(busy) : nullptr;
        r = runProgram({clientProgram, QStringLiteral("--drive-c"), site.driveC,
                        QStringLiteral("--config"), site.configFile},
                       env, out, true);
        if (r.status == 0 && !outputValue(out, QStringLiteral("first_frame_ns")).isEmpty())
            return true;
        std::fprintf(stderr, "the client run beside %d busy processes failed (status %d)\n", busy,
                     r.status);
        return false;
    };
    // One run of each first, not counted: the files and libraries into the page cache.
    for (int i = -1; i < runs; ++i) {
        const double a = mpv.isEmpty() ? -1 : mpvFirstFrameMs(mpv, url, vo);
        RunResult r;
        if (!runClient(0, r)) return 1;
        // The uncounted round stops here, so it makes one mpv run and one quiet client run but
        // none under load.
        if (i < 0) continue;
        client.push_back(outputValue(out, QStringLiteral("first_frame_ns")).toDouble() / 1e6);
        click.push_back(outputValue(out, QStringLiteral("click_ns")).toDouble() / 1e6);
        blocked.push_back(outputValue(out, QStringLiteral("blocked_ms")).toDouble());
        const bool warmed = outputValue(out, QStringLiteral("warm_at_play")) == QLatin1String("1");
        warm += warmed ? 1 : 0;
        // A failed mpv run is left out rather than entered as -1, so anchor may hold fewer values
        // than client.
        if (a >= 0) anchor.push_back(a);
        std::printf("run %d: client %.1f ms (click %.1f ms, interface blocked at most %.1f ms, "
                    "engine warm before: %s), mpv %s\n",
                    i + 1, client.back(), click.back(), blocked.back(), warmed ? "yes" : "no",
                    a >= 0 ? qPrintable(QStringLiteral("%1 ms").arg(a, 0, 'f', 1)) : "did not run");
        // The loaded run reports through the same file, so the quiet figures have to be read out
        // before it starts. --load 0 skips it.
        if (load > 0) {
            if (!runClient(load, r)) return 1;
            blockedLoaded.push_back(outputValue(out, QStringLiteral("blocked_ms")).toDouble());
            std::printf("       beside %d busy processes: first frame %.1f ms, interface blocked "
                        "at most %.1f ms, engine warm before: %s\n",
                        load, outputValue(out, QStringLiteral("first_frame_ns")).toDouble() / 1e6,
                        blockedLoaded.back(),
                        outputValue(out, QStringLiteral("warm_at_play")) == QLatin1String("1")
                            ? "yes"
                            : "no");
        }
        std::fflush(stdout);
    }

    const double clientMs = median(client);
    std::printf("client: median %.1f ms, min %.1f ms from the click to the first frame; the "
                "click itself median %.1f ms; engine warm before the click in %d of %d runs\n",
                clientMs, minimum(client), median(click), warm, runs);
    // The target is judged by the single longest block of the counted runs, quiet or loaded, and
    // not by a median that would hide one bad click.
    double worstBlocked = 0;
    for (const double ms : blocked)
        worstBlocked = std::max(worstBlocked, ms);
    for (const double ms : blockedLoaded)
        worstBlocked = std::max(worstBlocked, ms);
    std::printf("target first play interface blocked: %.1f ms (100 ms) (quiet and beside %d busy "
                "processes): %s\n",
                worstBlocked, load, worstBlocked <= 100 ? "met" : "MISSED");
    // Without an mpv time there is nothing to compare with, so the target is reported as missed.
    // The exit status is still 0, as it is for a missed ratio: it tells that the measurement
    // finished, not that the targets were met.
    if (anchor.empty()) {
        std::printf("target first frame: %.1f ms (0.5 x mpv): MISSED (no mpv anchor)\n", clientMs);
        return 0;
    }
    const double mpvMs = median(anchor);
    std::printf("mpv --no-config --vo=%s: median %.1f ms, min %.1f ms from start to its first "
                "frame shown\n",
                qPrintable(vo), mpvMs, minimum(anchor));
    // A client median of 120 ms against 300 ms for mpv gives 0.40 and meets the target; 160 ms
    // gives 0.53 and misses it.
    const double ratio = clientMs / mpvMs;
    std::printf("target first frame: %.2f x mpv (%.1f / %.1f ms) (0.5 x mpv): %s\n", ratio,
                clientMs, mpvMs, ratio <= 0.5 ? "met" : "MISSED");
    return 0;
}
