// The yardstick for the page windows: a bare QWebEngineView program that loads one address and
// ends when it has loaded. Prints "page_ns": from BENCH_T0_NS (just before the spawn) to
// loadFinished(true), the engine's start included.
#include "BenchSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char *argv[])
{
    const qint64 t0 = qEnvironmentVariable("BENCH_T0_NS").toLongLong();
    // As the client asks for it before its application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: bench_pages_bare URL\n");
        return 2;
    }
    QWebEngineView view;
    view.resize(800, 600);
    int result = 1;
    // Loaded once from the program's start, then once more in the same view, its renderer
    // running: what the engine itself needs for a page when nothing is left to start.
    qint64 againNs = 0;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&](bool ok) {
        const qint64 now = site::bench::monotonicNs();
        result = ok ? 0 : 1;
        if (againNs == 0) {
            std::printf("page_ns %lld\n", static_cast<long long>(now - t0));
            if (!ok) return QApplication::exit(result);
            QTimer::singleShot(500, &view, [&] {
                againNs = site::bench::monotonicNs();
                view.load(QUrl(app.arguments().at(1)));
            });
            return;
        }
        std::printf("again_ns %lld\n", static_cast<long long>(now - againNs));
        QApplication::exit(result);
    });
    view.show();
    view.load(QUrl(app.arguments().at(1)));
    QTimer::singleShot(60000, &app, [] { QApplication::exit(1); });
    QApplication::exec();
    std::fflush(stdout);
    std::_Exit(result);
}
