// Titles one after another on the real player, ones that play and ones that fail, and none of
// them changes a media pipeline's state on the interface thread: building, changing and tearing
// down a pipeline waits for the media framework's own threads (a second and more after a title
// that failed), so all of it happens on the media thread. The framework's two state calls are
// watched from here: this program exports them, and the framework's callers reach these first.
#include "players/MediaPlayer.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QTest>
#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

namespace {

std::thread::id g_interfaceThread;
std::atomic<int> g_onInterface{0};
std::atomic<int> g_elsewhere{0};

void count()
{
    ++(std::this_thread::get_id() == g_interfaceThread ? g_onInterface : g_elsewhere);
}

// The framework's own function: the library is loaded by the time anything calls it.
void *real(const char *name)
{
    void *library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

} // namespace

// The framework's enums are ints and its clock time an unsigned 64-bit number.
extern "C" int gst_element_set_state(void *element, int state)
{
    count();
    using Fn = int (*)(void *, int);
    static const auto fn = reinterpret_cast<Fn>(real("gst_element_set_state"));
    return fn(element, state);
}

extern "C" int gst_element_get_state(void *element, int *state, int *pending, quint64 timeout)
{
    count();
    using Fn = int (*)(void *, int *, int *, quint64);
    static const auto fn = reinterpret_cast<Fn>(real("gst_element_get_state"));
    return fn(element, state, pending, timeout);
}
#endif

using namespace site;
using namespace site::test;

class TestTitleStart : public QObject
{
    Q_OBJECT
private slots:
    void noTitleChangesAPipelineOnTheInterfaceThread()
    {
#ifndef Q_OS_LINUX
        QSKIP("watches the GStreamer framework's calls");
#else
        g_interfaceThread = std::this_thread::get_id();
        const QString data = qEnvironmentVariable("SITE_TESTDATA");
        MediaServer server;
        server.files.insert(QStringLiteral("/good.mp4"),
                            readFile(data + QStringLiteral("/short.mp4")));
        server.files.insert(QStringLiteral("/page.mp4"),
                            QByteArray("<html><body>not a video</body></html>"));
        QStringList failures;
        {
            QtMediaPlayer player;
            player.setErrorHandler([&](const QString &reason) { failures << reason; });
            player.show();
            const auto plays = [&](const QString &address) {
                player.setUrl(address);
                return QTest::qWaitFor([&] { return player.titlePlayed(); }, 20000);
            };
            const auto fails = [&](const QString &address, const QString &reason) {
                player.setUrl(address);
                return QTest::qWaitFor([&] { return player.errorText() == reason; }, 20000);
            };
            QVERIFY(plays(server.base() + QStringLiteral("/good.mp4")));
            QVERIFY(
                fails(server.base() + QStringLiteral("/page.mp4"), QStringLiteral("不是媒体文件")));
            QVERIFY(plays(server.base() + QStringLiteral("/good.mp4")));
            QVERIFY(fails(data + QStringLiteral("/missing.mp3"), QStringLiteral("找不到这个文件")));
            QVERIFY(plays(data + QStringLiteral("/short.mp3")));
            // A title cut off while it plays, and one stopped.
            QVERIFY(plays(server.base() + QStringLiteral("/good.mp4")));
            QVERIFY(
                fails(server.base() + QStringLiteral("/page.mp4"), QStringLiteral("不是媒体文件")));
            QVERIFY(plays(data + QStringLiteral("/short.mp4")));
            player.stop();
            QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Stopped, 10000);
        }
        QCOMPARE(failures,
                 QStringList({QStringLiteral("不是媒体文件"), QStringLiteral("找不到这个文件"),
                              QStringLiteral("不是媒体文件")}));
        // The watch saw the pipelines change, and none of it here.
        QVERIFY(g_elsewhere.load() > 0);
        QCOMPARE(g_onInterface.load(), 0);
#endif
    }
};

QTEST_MAIN(TestTitleStart)
#include "tst_titlestart.moc"
