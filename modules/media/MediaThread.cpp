#include "MediaThread.h"

#include "TagLists.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QThread>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace site {

namespace {

MediaThread *g_thread = nullptr;

// The media framework's plugins that a title over http goes through, loaded ahead so that the
// first title does not wait for them. Qt Multimedia's GStreamer backend links the framework;
// this module reaches it by its library name, so that it builds without the framework's
// headers. Each plugin is one short hold of the loader's lock; between two, whoever waits for
// that lock gets it.
void loadFrameworkPlugins(const std::function<bool()> &enough)
{
#ifdef Q_OS_UNIX
    void *gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gst) return;
    using Init = void (*)(int *, char ***);
    using LoadByName = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto init = reinterpret_cast<Init>(dlsym(gst, "gst_init"));
    const auto load = reinterpret_cast<LoadByName>(dlsym(gst, "gst_plugin_load_by_name"));
    const auto unref = reinterpret_cast<Unref>(dlsym(gst, "gst_object_unref"));
    if (init && load && unref) {
        // Reads the plugin registry (or builds it, the first time on a machine).
        init(nullptr, nullptr);
        // Source, type finding, the decoding bin, the container, the decoders, conversion and
        // the outputs; a plugin this machine lacks is skipped.
        for (const char *name :
             {"coreelements", "typefindfunctions", "playback", "soup", "isomp4", "libav",
              "videoconvertscale", "videoconvert", "videoscale", "audioconvert", "audioresample",
              "volume", "autodetect", "pulseaudio", "alsa", "app"}) {
            if (enough()) break;
            if (void *plugin = load(name)) unref(plugin);
        }
    }
    // Never closed: the backend uses the same library.
#else
    Q_UNUSED(enough)
#endif
}

} // namespace

MediaThread &MediaThread::instance()
{
    if (!g_thread) {
        keepTagListsFlat();
        g_thread = new MediaThread;
        // Before the application object's widgets go: the players that drew into them first.
        qAddPostRoutine(&MediaThread::stop);
    }
    return *g_thread;
}

MediaThread *MediaThread::running()
{
    return g_thread;
}

MediaThread::MediaThread()
{
#ifdef Q_OS_WIN
    // Media Foundation's session answers every call without waiting, and its video renderer
    // wants the window's own COM apartment: there the players stay on the interface thread,
    // reached through its queue all the same.
    m_home = new QObject(this);
#else
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("media"));
    m_home = new QObject;
    m_home->moveToThread(m_thread);
    // Normal priority: it holds the dynamic loader's lock and the framework's registry lock,
    // which the interface may need too, so it must never wait for a processor that is free.
    m_thread->start();
#endif
}

MediaThread::~MediaThread()
{
    m_stopping.store(true);
    // After everything posted so far (players whose windows have gone), the players still
    // there go too, on their own thread.
    QObject *home = m_home;
    QThread *thread = m_thread;
    post([home, thread] {
        if (thread) {
            // Deleted as the thread finishes, with the players it holds.
            home->deleteLater();
            thread->quit();
        } else {
            qDeleteAll(home->children());
        }
    });
    if (thread) {
        thread->wait();
        delete thread;
    } else {
        // No thread: the queue is this one's, and no event loop runs any more.
        QCoreApplication::sendPostedEvents(home, 0);
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_leftWidgets))
        delete widget.data();
}

void MediaThread::stop()
{
    delete std::exchange(g_thread, nullptr);
}

void MediaThread::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_home, std::move(fn), Qt::QueuedConnection);
}

void MediaThread::warmUp()
{
    if (m_warming) return;
    m_warming = true;
    post([this] { warmUpHere(); });
}

void MediaThread::warmUpHere()
{
    loadFrameworkPlugins([this] { return m_titleWaiting.load() || m_stopping.load(); });
    if (m_stopping.load()) return;
    {
        // A player made and dropped starts Qt Multimedia's backend here, which the first
        // title's player would otherwise start.
        QMediaPlayer player;
        QAudioOutput audio;
        player.setAudioOutput(&audio);
    }
    m_ready.store(true);
    QMetaObject::invokeMethod(
        this, [this] { emit ready(); }, Qt::QueuedConnection);
}

void MediaThread::deleteAfterQueue(QWidget *widget)
{
    if (!widget) return;
    widget->hide();
    m_leftWidgets.append(widget);
    post([this, widget] {
        QMetaObject::invokeMethod(
            this,
            [this, widget] {
                for (QPointer<QWidget> &left : m_leftWidgets) {
                    if (left == widget) delete left.data();
                }
                m_leftWidgets.removeAll(nullptr);
            },
            Qt::QueuedConnection);
    });
}

} // namespace site
