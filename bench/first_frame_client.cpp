// The TV player as the client starts it (app/main.cpp), left alone for BENCH_SETTLE_MS after its
// first paint as a user would be, then its play button clicked. Prints "key value" lines:
//   paint_ns       first paint of the TV player, from BENCH_T0_NS (just before the spawn)
//   warm_at_play   1 when the media engine was warm (module loaded, warm-up done) at the click
//   blocked_ms     the longest the interface thread did not answer, from just before the click
//                  to the first frame (a 10 ms timer's worst lateness, the click's own time in)
//   click_ns       the click's own handler, from the click to its return (on the interface
//                  thread: what a cold click spends loading the module and making the player)
//   first_frame_ns from the click to the first video frame handed to the video widget's sink
//                  (taken on the thread that delivers it)
#include "BenchSupport.h"
#include "ClientMain.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/Failure.h"
#include "platform/MediaEngine.h"
#include "platform/SiteWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>

using namespace site;

namespace {

// Told of each frame the video sink receives; the first one ends the run. The video sink is
// reached through Qt's meta-object system, so that this program links no Qt Multimedia and
// the module loads as it does in the client.
class FrameProbe : public QObject
{
    Q_OBJECT
public:
    std::atomic<qint64> firstNs{0};

public slots:
    void frame()
    {
        qint64 none = 0;
        if (firstNs.compare_exchange_strong(none, bench::monotonicNs()))
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

bool watchSink(QWidget *window, FrameProbe &probe)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->inherits("QVideoWidget")) continue;
        // videoSink() is invokable; its QVideoSink * result is read as the QObject it is.
        QObject *sink = nullptr;
        const QMetaObject *meta = w->metaObject();
        const int index = meta->indexOfMethod("videoSink()");
        if (index < 0) return false;
        void *args[] = {&sink};
        w->qt_metacall(QMetaObject::InvokeMetaMethod, index, args);
        if (!sink) return false;
        return QObject::connect(sink, SIGNAL(videoFrameChanged(QVideoFrame)), &probe, SLOT(frame()),
                                Qt::DirectConnection);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = bench::monotonicNs();
    const qint64 t0 = qEnvironmentVariableIsSet("BENCH_T0_NS")
                          ? qEnvironmentVariable("BENCH_T0_NS").toLongLong()
                          : mainNs;
    const int settleMs = qEnvironmentVariableIntValue("BENCH_SETTLE_MS");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);

    const std::unique_ptr<Client> client = bench::clientFromArguments(QApplication::arguments());
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    SiteWindow *music = bench::openTvPlayer(ctx);
    if (!music) return 1;
    auto *playButton =
        music ? music->findChild<QPushButton *>(QStringLiteral("Command1")) : nullptr;
    if (!playButton) {
        std::fprintf(stderr, "the TV player has no play button\n");
        return 1;
    }

    FrameProbe probe;
    bench::LatenessProbe lateness;
    qint64 playNs = 0;
    int result = 1;
    // The video widget comes with the player, or once the media engine is warm: watched from
    // then on.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (watchSink(music, probe)) watch.stop();
    });
    bench::afterFirstPaint(music, [&] {
        std::printf("paint_ns %lld\n", static_cast<long long>(bench::monotonicNs() - t0));
        QTimer::singleShot(settleMs, music, [&] {
            std::printf("warm_at_play %d\n", mediaEngineWarm() ? 1 : 0);
            lateness.start();
            playNs = bench::monotonicNs();
            playButton->click();
            std::printf("click_ns %lld\n", static_cast<long long>(bench::monotonicNs() - playNs));
            if (!watchSink(music, probe)) watch.start(1);
        });
    });
    QTimer::singleShot(settleMs + 20000, app.get(), [] {
        std::fprintf(stderr, "no video frame within 20 s of the click\n");
        QApplication::exit(1);
    });
    if (QApplication::exec() == 0 && probe.firstNs > 0) {
        std::printf("first_frame_ns %lld\n", static_cast<long long>(probe.firstNs - playNs));
        std::printf("blocked_ms %.1f\n", lateness.worst());
        result = 0;
    }
    std::fflush(stdout);
    // The player's threads are not waited for: the figure is taken.
    std::_Exit(result);
}

#include "first_frame_client.moc"
