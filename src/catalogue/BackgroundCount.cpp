#include "catalogue/BackgroundCount.h"

#include "catalogue/Connection.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <memory>

namespace site {

namespace {

// A count while it runs, shared with whoever may stop it from another thread.
struct RunningCount
{
    QMutex lock;
    bool stopped = false;
    // Its catalogue file was replaced: the count closes the old one and runs again.
    bool closeAsked = false;
    std::function<void()> interrupt;

    void stop()
    {
        QMutexLocker hold(&lock);
        stopped = true;
        if (interrupt) interrupt();
    }
    void askToClose()
    {
        QMutexLocker hold(&lock);
        closeAsked = true;
        if (interrupt) interrupt();
    }
};

// Clears the interrupt before the connection it reaches is closed.
struct InterruptWhileOpen
{
    InterruptWhileOpen(RunningCount &count, const Connection &connection) : m_count(count)
    {
        QMutexLocker hold(&m_count.lock);
        m_count.interrupt = connection.interrupter();
    }
    ~InterruptWhileOpen()
    {
        QMutexLocker hold(&m_count.lock);
        m_count.interrupt = nullptr;
    }
    RunningCount &m_count;
};

// A receiver has at most one count pending: the watcher of the newest, its child, so that it
// goes with the receiver and an outcome that comes after that is never delivered.
class PendingCount : public QFutureWatcher<CountOutcome>
{
public:
    PendingCount(std::shared_ptr<RunningCount> running, QObject *receiver)
        : QFutureWatcher<CountOutcome>(receiver), m_running(std::move(running))
    {
        setObjectName(QStringLiteral("backgroundCount"));
    }
    ~PendingCount() override
    {
        // A count nobody waits for any more is not run when it has not started yet, and is
        // stopped where it runs.
        QFuture<CountOutcome> pending = future();
        pending.cancel();
        m_running->stop();
    }

private:
    std::shared_ptr<RunningCount> m_running;
};

void runCount(QPromise<CountOutcome> &promise, RunningCount &running,
              const ConnectionSource &source, const QString &sql, const QVariantList &params)
{
    bool started = false;
    for (;;) {
        try {
            Connection connection;
            connection.setCloseRequest([&running] { running.askToClose(); });
            connection.open(source);
            const InterruptWhileOpen interruptible(running, connection);
            {
                QMutexLocker hold(&running.lock);
                if (running.stopped) return;
            }
            if (!started) {
                started = true;
                promise.start();
            }
            const QVariant value = connection.scalar(sql, params);
            // count() of no rows is 0; a null (no row matched an aggregate) reads as 0 too.
            promise.addResult(
                CountOutcome{true, value.isNull() ? QStringLiteral("0") : displayText(value)});
            return;
        } catch (const std::exception &e) {
            QMutexLocker hold(&running.lock);
            if (running.stopped) return;
            if (running.closeAsked) {
                // The file was replaced under the count: it counts the new one.
                running.closeAsked = false;
                continue;
            }
            promise.addResult(CountOutcome{false, describe(e)});
            return;
        }
    }
}

} // namespace

BackgroundCounts::BackgroundCounts()
{
    m_pool.setObjectName(QStringLiteral("counts"));
    // One count at a time: the interface thread keeps a core of its own on a small machine.
    m_pool.setMaxThreadCount(1);
    // Below the interface, but never idle: a count takes locks the interface thread needs too
    // (Qt's list of connections, the driver's), and at idle priority it would hold them for as
    // long as anything else wants the processor.
    m_pool.setThreadPriority(QThread::LowPriority);
    m_pool.setExpiryTimeout(5000);
}

BackgroundCounts::~BackgroundCounts()
{
    m_pool.waitForDone();
}

bool BackgroundCounts::waitForDone(int msecs)
{
    return m_pool.waitForDone(msecs);
}

void BackgroundCounts::cancel(QObject *receiver)
{
    for (QObject *older : receiver->findChildren<PendingCount *>(QStringLiteral("backgroundCount"),
                                                                 Qt::FindDirectChildrenOnly))
        delete older;
}

QFuture<CountOutcome> BackgroundCounts::start(const ConnectionSource &source, const QString &sql,
                                              const QVariantList &params, QObject *receiver,
                                              std::function<void(const CountOutcome &)> done)
{
    cancel(receiver);

    auto promise = std::make_shared<QPromise<CountOutcome>>();
    auto running = std::make_shared<RunningCount>();
    auto *watcher = new PendingCount(running, receiver);
    QObject::connect(watcher, &PendingCount::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (watcher->future().resultCount() == 0) return;
        done(watcher->future().result());
    });
    const QFuture<CountOutcome> future = promise->future();
    watcher->setFuture(future);
    m_pool.start([promise, running, source, sql, params] {
        if (!promise->isCanceled()) runCount(*promise, *running, source, sql, params);
        promise->finish();
    });
    return future;
}

} // namespace site
