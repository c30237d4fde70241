/*
 * Keeps a list of the threads it started, so that they can be stopped, waited for and deleted.
 * Entries leave the list under the lock, and whoever took them out then joins them without it. So
 * no two callers join the same thread, and a slow one doesn't block the list.
 */
#include "catalogue/CatalogueThreads.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>

namespace site {

namespace {

struct Running
{
    QThread *thread = nullptr;
    std::function<void()> stop;
    std::function<bool()> stopping;
};

QMutex g_lock;
QList<Running> g_running;

// Takes the threads that match out of the list.
QList<Running> take(const std::function<bool(const Running &)> &which)
{
    QList<Running> taken;
    QMutexLocker lock(&g_lock);
    for (auto it = g_running.begin(); it != g_running.end();) {
        if (which(*it)) {
            taken << *it;
            it = g_running.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void join(const QList<Running> &threads)
{
    for (const Running &r : threads) {
        // Deleting a QThread that still runs would abort the program.
        r.thread->wait();
        delete r.thread;
    }
}

} // namespace

void startCatalogueThread(std::function<void()> work, std::function<void()> stop,
                          std::function<bool()> stopping)
{
    // A static initialiser runs once, so the exit routine is registered by the first start only.
    static const bool joinedAtExit = [] {
        qAddPostRoutine(joinCatalogueThreads);
        return true;
    }();
    Q_UNUSED(joinedAtExit);
    // Threads that have ended are forgotten as new ones start.
    join(take([](const Running &r) { return r.thread->isFinished(); }));
    QThread *thread = QThread::create(std::move(work));
    thread->setObjectName(QStringLiteral("list"));
    {
        QMutexLocker lock(&g_lock);
        g_running << Running{thread, std::move(stop), std::move(stopping)};
    }
    thread->start();
}

void joinStoppedCatalogueThreads()
{
    // stopping runs with the list locked, so it must not start or join catalogue threads.
    join(take([](const Running &r) { return r.thread->isFinished() || r.stopping(); }));
}

void joinCatalogueThreads()
{
    const QList<Running> all = take([](const Running &) { return true; });
    // All are asked before any is awaited, so they wind down together: three needing 100 ms each
    // take about 100, not 300.
    for (const Running &r : all)
        r.stop();
    join(all);
}

} // namespace site
