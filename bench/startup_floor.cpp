// The floor for the start-up benchmark: a bare Qt window program (QApplication and one QWidget
// of the TV player's size) that ends as soon as the window is shown and painted. Prints
// "ready_ns" as the start-up client does.
#include "BenchSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    const qint64 mainNs = site::bench::monotonicNs();
    const qint64 t0 = qEnvironmentVariableIsSet("BENCH_T0_NS")
                          ? qEnvironmentVariable("BENCH_T0_NS").toLongLong()
                          : mainNs;
    QApplication app(argc, argv);
    QWidget window;
    // The TV player's size: 17325 x 9075 twips at 96 dots per inch.
    window.resize(1155, 605);
    int result = 1;
    site::bench::afterFirstPaint(&window, [&] {
        std::printf("ready_ns %lld\n", static_cast<long long>(site::bench::monotonicNs() - t0));
        std::printf("main_ns %lld\n", static_cast<long long>(mainNs - t0));
        std::printf("rss_kb %lld\n", static_cast<long long>(site::bench::statusKb("VmRSS")));
        result = 0;
        QApplication::exit(0);
    });
    window.show();
    QTimer::singleShot(10000, &app, [] {
        std::fprintf(stderr, "the window was not painted within 10 s\n");
        QApplication::exit(1);
    });
    QApplication::exec();
    std::fflush(stdout);
    return result;
}
