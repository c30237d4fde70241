// The TV player as the client starts it (app/main.cpp), left alone for BENCH_SETTLE_MS after its
// first paint, its first featured directory chosen; then its upload button opens the page window
// `sc`, and once that page has loaded the window is closed and opened again. Prints "key value"
// lines:
//   first_page_ns   from the first click to the page's loadFinished(true)
//   second_page_ns  the same for the window opened the second time
//   engine_at_click 1 when the browser module was loaded before the first click, else 0
//   made_ahead      before each click: 1 when a page made ahead waits for the window
//   click_ns        each click's own time on the interface thread (the first loads the module
//                   and starts the engine)
#include "BenchSupport.h"
#include "ClientMain.h"

#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Fonts.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/BrowserControl.h"
#include "platform/Failure.h"
#include "platform/SiteWindow.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace site;

namespace {

// Told when the page of a view has loaded. The view is reached through the meta-object system,
// so that this program links no Qt WebEngine and the module loads as it does in the client.
class LoadProbe : public QObject
{
    Q_OBJECT
public:
    std::function<void(bool)> then;
    QPointer<QObject> view;

public slots:
    void loaded(bool ok)
    {
        if (view) QObject::disconnect(view, nullptr, this, nullptr);
        if (then) std::exchange(then, {})(ok);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const int settleMs = qEnvironmentVariableIntValue("BENCH_SETTLE_MS");
    startFontWarmUp();
    chooseMediaBackend();
    prepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("siteclient"));

    const std::unique_ptr<Client> client = bench::clientFromArguments(QApplication::arguments());
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    SiteWindow *music = bench::openTvPlayer(ctx);
    if (!music) return 1;
    auto *upload = music ? music->findChild<QPushButton *>(QStringLiteral("Command6")) : nullptr;
    if (!upload) {
        std::fprintf(stderr, "the TV player has no upload button\n");
        return 1;
    }

    LoadProbe probe;
    // Clicks the upload button and calls done with the time until the page has loaded (-1 when
    // it failed).
    const auto openPage = [&](std::function<void(qint64)> done) {
        std::printf("made_ahead %d\n", browserPageMadeAhead() ? 1 : 0);
        const qint64 clickNs = bench::monotonicNs();
        upload->click();
        std::printf("click_ns %lld\n", static_cast<long long>(bench::monotonicNs() - clickNs));
        SiteWindow *page = ctx.windows.find(WindowName::VideoUpload);
        if (!page)
            std::fprintf(stderr, "the upload button (%s) opened no page window\n",
                         upload->isEnabled() ? "enabled" : "disabled");
        QWidget *view = page ? page->findChild<QWidget *>(QStringLiteral("WebBrowser1")) : nullptr;
        probe.view = view;
        probe.then = [clickNs, done, view](bool ok) {
            if (!ok)
                std::fprintf(stderr, "the page did not load: %s\n",
                             view ? qPrintable(view->property("url").toString()) : "no view");
            done(ok ? bench::monotonicNs() - clickNs : -1);
        };
        if (!view ||
            !QObject::connect(view, SIGNAL(loadFinished(bool)), &probe, SLOT(loaded(bool))))
            probe.loaded(false);
    };
    int result = 1;
    bench::afterFirstPaint(music, [&] {
        // The upload page is that of a featured directory: the first is chosen, as a user does.
        if (auto *featured = music->findChild<QPushButton *>(QStringLiteral("Command7(0)")))
            featured->click();
        QTimer::singleShot(settleMs, music, [&] {
            std::printf("engine_at_click %d\n", browserModuleLoaded() ? 1 : 0);
            openPage([&](qint64 first) {
                std::printf("first_page_ns %lld\n", static_cast<long long>(first));
                if (first < 0) return QApplication::exit(1);
                // Closed, gone, and then opened again as a new window.
                QPointer<SiteWindow> page = ctx.windows.find(WindowName::VideoUpload);
                QTimer::singleShot(0, music, [&, page] {
                    QObject::connect(page, &QObject::destroyed, music, [&] {
                        QTimer::singleShot(settleMs / 4, music, [&] {
                            openPage([&](qint64 second) {
                                std::printf("second_page_ns %lld\n",
                                            static_cast<long long>(second));
                                result = second < 0 ? 1 : 0;
                                QApplication::exit(result);
                            });
                        });
                    });
                    page->close();
                });
            });
        });
    });
    QTimer::singleShot(settleMs + 60000, &app, [] {
        std::fprintf(stderr, "the pages did not load within 60 s\n");
        QApplication::exit(1);
    });
    QApplication::exec();
    std::fflush(stdout);
    std::_Exit(result);
}

#include "pages_client.moc"
