// The page windows: from the click that opens one to its page loaded, the first time (the
// browser engine starting) and a second time, against a bare QWebEngineView program loading the
// same page in the same run. See README.md.
#include "BenchServer.h"
#include "BenchSite.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

using namespace site::bench;

namespace {

constexpr int kArticles = 1000;

// A page of some weight: styled text and a table, as the site's upload pages are.
QByteArray page()
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>上传</title>"
                      "<style>body{font-family:sans-serif} td{padding:2px 6px}</style></head>"
                      "<body><h1>视频上传</h1><form><input type=\"file\" name=\"f\">"
                      "<input type=\"submit\" value=\"上传\"></form><table>";
    for (int i = 0; i < 200; ++i)
        html += "<tr><td>" + QByteArray::number(i) + "</td><td>节目 " + QByteArray::number(i) +
                "</td><td>2026-02-02</td></tr>";
    return html + "</table></body></html>";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int settle = 2000;
    QString dataDir;
    bool fresh = false;
    const QString dir = QCoreApplication::applicationDirPath();
    QString clientProgram = dir + QStringLiteral("/bench_pages_client");
    if (!readOptions(QCoreApplication::arguments(),
                     {{"--runs", &runs},
                      {"--settle", &settle},
                      {"--data", &dataDir},
                      {"--client", &clientProgram},
                      {"--fresh", &fresh}},
                     "bench_pages [--runs 5] [--settle 2000] [--data DIR] [--fresh] "
                     "[--client PROGRAM]"))
        return 2;

    BenchServer server;
    server.serveSuffix(QStringLiteral(".asp"), {"text/html; charset=utf-8", page()});
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 2;
    }
    const BenchSite site = siteAt(dataDir.isEmpty() ? defaultSiteRoot(kArticles) : dataDir);
    // The upload window's page is on the TV server.
    if (!ensureSite(site, kArticles, fresh) || !setTvIp(site, server.base().mid(7))) return 2;
    const QString url =
        server.base() + QStringLiteral("/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp");

    // Both programs run the engine alike: offscreen without a GPU, as root without the sandbox.
    QStringList env = {QStringLiteral("BENCH_SETTLE_MS=%1").arg(settle)};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        env << QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu");
    if (geteuid() == 0) env << QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1");
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("out.txt"));

    std::vector<double> bare, again, first, second;
    // One run of each first, not counted: the files and libraries into the page cache.
    for (int i = -1; i < runs; ++i) {
        const RunResult b =
            runProgram({dir + QStringLiteral("/bench_pages_bare"), url}, env, out, true);
        const QString bareNs = outputValue(out, QStringLiteral("page_ns"));
        const QString againNs = outputValue(out, QStringLiteral("again_ns"));
        const RunResult c = runProgram({clientProgram, QStringLiteral("--drive-c"), site.driveC,
                                        QStringLiteral("--config"), site.configFile},
                                       env, out, true);
        const QString firstNs = outputValue(out, QStringLiteral("first_page_ns"));
        const QString secondNs = outputValue(out, QStringLiteral("second_page_ns"));
        if (b.status != 0 || c.status != 0 || bareNs.isEmpty() || secondNs.isEmpty()) {
            std::fprintf(stderr, "a run failed (bare %d, client %d)\n", b.status, c.status);
            return 1;
        }
        if (i < 0) continue;
        bare.push_back(bareNs.toDouble() / 1e6);
        again.push_back(againNs.toDouble() / 1e6);
        first.push_back(firstNs.toDouble() / 1e6);
        second.push_back(secondNs.toDouble() / 1e6);
        const QStringList clicks = outputValues(out, QStringLiteral("click_ns"));
        const QStringList ahead = outputValues(out, QStringLiteral("made_ahead"));
        std::printf("run %d: bare view %.1f ms, first page %.1f ms, second page %.1f ms "
                    "(engine loaded before the click: %s; second click %.1f ms on the interface "
                    "thread, page made ahead: %s)\n",
                    i + 1, bare.back(), first.back(), second.back(),
                    outputValue(out, QStringLiteral("engine_at_click")) == QLatin1String("1")
                        ? "yes"
                        : "no",
                    clicks.size() > 1 ? clicks.at(1).toDouble() / 1e6 : -1.0,
                    ahead.size() > 1 && ahead.at(1) == QLatin1String("1") ? "yes" : "no");
        std::fflush(stdout);
    }
    const double bareMs = median(bare);
    const double firstMs = median(first);
    const double secondMs = median(second);
    std::printf("bare QWebEngineView program: median %.1f ms, min %.1f ms from its start to the "
                "page loaded\n",
                bareMs, minimum(bare));
    std::printf("the same page loaded again in that view, its renderer running: median %.1f ms, "
                "min %.1f ms\n",
                median(again), minimum(again));
    std::printf("client: first page median %.1f ms (min %.1f), second page median %.1f ms "
                "(min %.1f), from the click\n",
                firstMs, minimum(first), secondMs, minimum(second));
    std::printf("target first page: %.2f x the bare view (%.1f / %.1f ms) (1.2 x): %s\n",
                firstMs / bareMs, firstMs, bareMs, firstMs <= 1.2 * bareMs ? "met" : "MISSED");
    // A second page waits for nothing that starts: its floor is the engine loading the page in
    // a view it already has.
    const double againMs = median(again);
    std::printf("target second page: %.2f x the engine's own floor (%.1f / %.1f ms) (1.2 x): %s\n",
                secondMs / againMs, secondMs, againMs,
                secondMs <= 1.2 * againMs ? "met" : "MISSED");
    return 0;
}
