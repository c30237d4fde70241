#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

class QThread;
class QWidget;

namespace site {

// The thread the module's players live on. Building, changing and tearing down a media pipeline
// waits for the framework's own threads (a second and more after a title that failed), and none
// of that may hold the interface: the interface thread only posts what it wants done and hears
// back. Made on first use; stopped when the application object goes.
class MediaThread : public QObject
{
    Q_OBJECT
public:
    // The one thread, started on the first call (on the interface thread).
    static MediaThread &instance();
    // Null once the thread has been stopped, or before it was started.
    static MediaThread *running();

    // An object that lives on the media thread, to be the parent of what lives there.
    QObject *home() const { return m_home; }
    // Runs fn on the media thread after everything posted before it.
    void post(std::function<void()> fn);

    // Loads the media framework's plugins and starts Qt Multimedia's backend, once, ahead of
    // the first title. Whatever is posted after runs after it; a title posted meanwhile cuts the
    // list of plugins short, so it never waits longer than what is already loading.
    void warmUp();
    // Called when a title is posted: a warm-up still loading plugins stops at the next one.
    void titleWaiting() { m_titleWaiting.store(true); }
    // Qt Multimedia's backend is started: a video widget can be made on the interface thread
    // without starting it there.
    bool isReady() const { return m_ready.load(); }

    // The widget, taken from its window, is deleted on the interface thread once everything
    // posted before has run (the player that drew into it is gone by then).
    void deleteAfterQueue(QWidget *widget);

signals:
    // isReady() became true (on the interface thread).
    void ready();

private:
    MediaThread();
    ~MediaThread() override;
    static void stop();
    void warmUpHere();

    QThread *m_thread = nullptr;
    // An object that lives on the media thread: what is posted runs in its context.
    QObject *m_home = nullptr;
    bool m_warming = false;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_titleWaiting{false};
    std::atomic<bool> m_stopping{false};
    QList<QPointer<QWidget>> m_leftWidgets;
};

} // namespace site
