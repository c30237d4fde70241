#include "catalogue/BackgroundCount.h"

#include "catalogue/Connection.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <memory>

namespace site {

namespace {

struct CountResult
{
    bool ok = false;
    QString text;
};

// A receiver has at most one count pending: the watcher of the newest.
const char kWatcherName[] = "backgroundCount";

CountResult runCount(const ConnectionSource &source, const QString &sql, const QVariantList &params)
{
    try {
        Connection connection;
        connection.open(source.connectionString, source.backend);
        const QVariant value = connection.scalar(sql, params);
        // count() of no rows is 0; a null (no row matched an aggregate) reads as 0 too.
        return {true, value.isNull() ? QStringLiteral("0") : displayText(value)};
    } catch (const std::exception &e) {
        return {false, describe(e)};
    }
}

} // namespace

BackgroundCounts::BackgroundCounts()
{
    m_pool.setObjectName(QStringLiteral("counts"));
    // One count at a time: the interface thread keeps a core of its own on a small machine.
    m_pool.setMaxThreadCount(1);
    // And the count yields the processor to everything else: it is the one task here nobody
    // waits for, and on two cores it would otherwise take turns with the window's first paint.
    m_pool.setThreadPriority(QThread::IdlePriority);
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
    using Watcher = QFutureWatcher<CountResult>;
    for (Watcher *older :
         receiver->findChildren<Watcher *>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly))
        delete older;
}

void BackgroundCounts::start(const ConnectionSource &source, const QString &sql,
                             const QVariantList &params, QObject *receiver, Dialogs &dialogs,
                             const QString &action, std::function<void(const QString &count)> show)
{
    using Watcher = QFutureWatcher<CountResult>;
    cancel(receiver);

    auto promise = std::make_shared<QPromise<CountResult>>();
    promise->start();
    // The watcher is the receiver's child: it dies with the receiver, and a result that arrives
    // after that is never delivered.
    auto *watcher = new Watcher(receiver);
    watcher->setObjectName(QLatin1String(kWatcherName));
    // A count nobody waits for any more is not run when it has not started yet.
    QObject::connect(watcher, &QObject::destroyed,
                     [future = promise->future()]() mutable { future.cancel(); });
    QObject::connect(watcher, &Watcher::finished, watcher,
                     [watcher, &dialogs, action, show = std::move(show)] {
                         watcher->deleteLater();
                         if (watcher->future().resultCount() == 0) return;
                         const CountResult result = watcher->future().result();
                         guarded(dialogs, action, [&] {
                             if (!result.ok) throw Failure(result.text);
                             show(result.text);
                         });
                     });
    watcher->setFuture(promise->future());
    m_pool.start([promise, source, sql, params] {
        if (!promise->isCanceled()) promise->addResult(runCount(source, sql, params));
        promise->finish();
    });
}

QString sqliteConnectOptions()
{
    const QCoreApplication *app = QCoreApplication::instance();
    const bool uiThread = !app || QThread::currentThread() == app->thread();
    // A lock must not hold the interface; a worker may wait for it.
    return QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
        .arg(uiThread ? Connection::kLockWaitMs : 5000);
}

} // namespace site
