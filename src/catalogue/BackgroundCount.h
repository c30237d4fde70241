#pragma once

#include "catalogue/Connection.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <functional>

namespace site {

class Dialogs;

// What a worker thread needs to open a connection of its own (a Qt SQL connection belongs to the
// thread that made it): the connection string with its password, and the backend.
struct ConnectionSource
{
    QString connectionString;
    CatalogueBackend backend;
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
    // if the receiver still lives, show gets the count's text ("0" for no rows) on the receiver's
    // thread, or a failure is reported through the failure guard as the handler `action`. A newer
    // count for the same receiver replaces one still running: the older result is dropped.
    void start(const ConnectionSource &source, const QString &sql, const QVariantList &params,
               QObject *receiver, Dialogs &dialogs, const QString &action,
               std::function<void(const QString &count)> show);

    // Drops the count pending for the receiver, if any: its result and its failure go nowhere.
    void cancel(QObject *receiver);

    // For tests and shutdown: waits until no count is running (or the time is up).
    bool waitForDone(int msecs = -1);

private:
    QThreadPool m_pool;
};

// Connect options of an embedded catalogue: a statement waits only briefly on a locked file on
// the user-interface thread, where every click would wait as long; workers may wait longer.
QString sqliteConnectOptions();

} // namespace site
