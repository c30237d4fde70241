#pragma once

#include "catalogue/Connection.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <functional>

namespace site {

// What a count gave: its text ("0" for no rows), or why it failed.
struct CountOutcome
{
    bool ok = false;
    QString text;
};

// Counts that run off the user-interface thread, each on its own connection made in its worker
// thread, so that a window and its first list never wait for a scan over every row.
class BackgroundCounts
{
public:
    BackgroundCounts();
    // Waits for the counts still running; their results go nowhere.
    ~BackgroundCounts();
    BackgroundCounts(const BackgroundCounts &) = delete;
    BackgroundCounts &operator=(const BackgroundCounts &) = delete;

    // Runs a query whose first column of the first row is the count. When it is done, and only
    // if the receiver still lives and no newer count for it came meanwhile, done gets the
    // outcome on the receiver's thread: the caller decides how a failure is shown. A newer
    // count for the same receiver replaces one still running, which is stopped where the
    // driver allows it. The future is started once the count's statement runs on its own
    // connection, and finished with the outcome (canceled when it was replaced or dropped).
    QFuture<CountOutcome> start(const ConnectionSource &source, const QString &sql,
                                const QVariantList &params, QObject *receiver,
                                std::function<void(const CountOutcome &)> done);

    // Drops the count pending for the receiver, if any: its outcome goes nowhere.
    void cancel(QObject *receiver);

    // For tests and shutdown: waits until no count is running (or the time is up).
    bool waitForDone(int msecs = -1);

private:
    QThreadPool m_pool;
};

} // namespace site
