// Start-up as the client does it (app/main.cpp), ending as soon as the TV player `music` is shown
// and painted with rows in its grid. Prints "key value" lines:
//   ready_ns   monotonic time of that moment minus BENCH_T0_NS (set by the driver just before
//              it started this process), or the time since main() when it is not set
//   rows       rows in the grid's model
//   webengine  the Qt WebEngine libraries mapped into the process ("none" when there is none)
//   media_backend  the Qt Multimedia backend plugin mapped ("none" until the first title)
//   multimedia the Qt Multimedia libraries mapped ("none" until the media module is loaded)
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
#include "platform/SiteWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace site;

int main(int argc, char *argv[])
{
    const qint64 mainNs = bench::monotonicNs();
    const qint64 t0 = qEnvironmentVariableIsSet("BENCH_T0_NS")
                          ? qEnvironmentVariable("BENCH_T0_NS").toLongLong()
                          : mainNs;
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    const qint64 appNs = bench::monotonicNs();

    const std::unique_ptr<Client> client = bench::clientFromArguments(QApplication::arguments());
    if (!client) return 2;
    AppContext &ctx = *client->ctx;

    const qint64 runMainNs = bench::monotonicNs();
    SiteWindow *music = bench::openTvPlayer(ctx);
    if (!music) return 1;
    auto *grid = music ? music->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    if (!grid || !grid->model()) {
        std::fprintf(stderr, "the TV player has no grid\n");
        return 1;
    }

    const qint64 shownNs = bench::monotonicNs();

    int result = 1;
    bench::afterFirstPaint(music, [&] {
        const qint64 readyNs = bench::monotonicNs();
        const int rows = grid->model()->rowCount();
        const QStringList webEngine = bench::mappedFiles(QStringLiteral("libQt6WebEngine"));
        const QStringList mediaPlugin = bench::mappedFiles(QStringLiteral("mediaplugin"));
        const QStringList multimedia = bench::mappedFiles(QStringLiteral("libQt6Multimedia"));
        std::printf("ready_ns %lld\n", static_cast<long long>(readyNs - t0));
        // Where the time went: process start to main, QApplication, configuration and context,
        // runMain (connection, window, Load, show), the first paint.
        std::printf("main_ns %lld\n", static_cast<long long>(mainNs - t0));
        std::printf("phase_app_ns %lld\n", static_cast<long long>(appNs - mainNs));
        std::printf("phase_context_ns %lld\n", static_cast<long long>(runMainNs - appNs));
        std::printf("phase_runmain_ns %lld\n", static_cast<long long>(shownNs - runMainNs));
        std::printf("phase_paint_ns %lld\n", static_cast<long long>(readyNs - shownNs));
        // The main thread's own CPU time: what is left of the wall time is waiting (for disk,
        // page faults served by other threads, locks) or sharing the processor.
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        std::printf("main_thread_cpu_ns %lld\n",
                    static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
        std::printf("rows %d\n", rows);
        std::printf("visible %d\n", music->isVisible() ? 1 : 0);
        std::printf("webengine %s\n",
                    webEngine.isEmpty() ? "none" : qPrintable(webEngine.join(QLatin1Char(','))));
        // The real player's engine is a module loaded with the first title: neither it nor
        // its backend is mapped yet.
        std::printf("media_backend %s\n", mediaPlugin.isEmpty()
                                              ? "none"
                                              : qPrintable(mediaPlugin.join(QLatin1Char(','))));
        std::printf("multimedia %s\n",
                    multimedia.isEmpty() ? "none" : qPrintable(multimedia.join(QLatin1Char(','))));
        std::printf("rss_kb %lld\n", static_cast<long long>(bench::statusKb("VmRSS")));
        result = rows > 0 && music->isVisible() ? 0 : 1;
        QApplication::exit(result);
    });
    // The offscreen platform paints every shown window; ten seconds without a paint is a fault.
    QTimer::singleShot(10000, app.get(), [] {
        std::fprintf(stderr, "the TV player was not painted within 10 s\n");
        QApplication::exit(1);
    });
    QApplication::exec();
    std::fflush(stdout);
    return result;
}
