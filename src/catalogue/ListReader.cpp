#include "catalogue/ListReader.h"

#include "catalogue/CatalogueThreads.h"
#include "platform/Failure.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QWaitCondition>

namespace site {

struct ListReader::Shared
{
    QMutex lock;
    QWaitCondition wake;
    // Who hears of the rows; cleared when it goes, so nothing is posted to it after that.
    ListReader *owner = nullptr;
    // The reader is gone or superseded.
    bool stopped = false;
    // The catalogue file was replaced: the connection to the old one is closed.
    bool closeAsked = false;
    // The owner asked for rows that were not there.
    bool waiting = false;
    std::function<void()> interrupt;
    QSqlRecord columns;
    QList<ListRow> ready;
    // The statement has no more rows to give (those in ready still wait to be taken).
    bool ended = false;

    void stop()
    {
        QMutexLocker hold(&lock);
        owner = nullptr;
        stopped = true;
        if (interrupt) interrupt();
        wake.wakeAll();
    }
    void askToClose()
    {
        QMutexLocker hold(&lock);
        closeAsked = true;
        if (interrupt) interrupt();
        wake.wakeAll();
    }
    // Posts to the owner; called with the lock held.
    template <typename Fn> void tell(Fn fn)
    {
        if (ListReader *to = owner) QMetaObject::invokeMethod(to, fn, Qt::QueuedConnection);
    }
};

namespace {

// The same words as a list's statement has always failed with.
QString statementError(const QSqlQuery &query)
{
    return QStringLiteral("数据库语句出错：%1").arg(query.lastError().text());
}

// Clears the interrupt before the connection it reaches is closed.
class InterruptWhileOpen
{
public:
    InterruptWhileOpen(QMutex &lock, std::function<void()> &slot, const Connection &connection)
        : m_lock(lock), m_slot(slot)
    {
        QMutexLocker hold(&m_lock);
        m_slot = connection.interrupter();
    }
    ~InterruptWhileOpen()
    {
        QMutexLocker hold(&m_lock);
        m_slot = nullptr;
    }

private:
    QMutex &m_lock;
    std::function<void()> &m_slot;
};

enum class Reading { Done, Again };

void failList(ListReader::Shared &s, const QString &why)
{
    QMutexLocker hold(&s.lock);
    if (s.stopped) return;
    s.tell([owner = s.owner, why] { emit owner->failed(why); });
}

Reading readList(ListReader::Shared &s, const ConnectionSource &source, const QString &sql,
                 const QVariantList &params)
{
    Connection connection;
    connection.setCloseRequest([&s] { s.askToClose(); });
    try {
        connection.open(source);
    } catch (const std::exception &e) {
        failList(s, describe(e));
        return Reading::Done;
    }
    const InterruptWhileOpen interruptible(s.lock, s.interrupt, connection);
    const auto closeAsked = [&s] {
        QMutexLocker hold(&s.lock);
        return s.closeAsked;
    };
    QSqlQuery query(connection.database());
    // Rows are read once, in order: the driver keeps only the row at hand.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        failList(s, statementError(query));
        return Reading::Done;
    }
    for (const QVariant &p : params)
        query.addBindValue(p);
    if (!query.exec()) {
        if (closeAsked()) return Reading::Again;
        failList(s, statementError(query));
        return Reading::Done;
    }
    const QSqlRecord columns = query.record();
    const int width = columns.count();
    bool first = true;
    for (;;) {
        {
            QMutexLocker hold(&s.lock);
            while (!first && !s.stopped && !s.closeAsked &&
                   s.ready.size() >= ListReader::kBatchRows)
                s.wake.wait(&s.lock);
            if (s.stopped) return Reading::Done;
            if (s.closeAsked && !first) {
                // The list keeps the rows it has; the file they came from is gone.
                s.ended = true;
                if (s.waiting) {
                    s.waiting = false;
                    s.tell([owner = s.owner] { emit owner->rowsReady(); });
                }
                return Reading::Done;
            }
        }
        QList<ListRow> batch;
        bool end = false;
        while (batch.size() < ListReader::kBatchRows) {
            if (!query.next()) {
                end = true;
                break;
            }
            ListRow row(width);
            for (int c = 0; c < width; ++c)
                row[c] = query.value(c);
            batch << row;
        }
        const bool broken = end && query.lastError().isValid();
        // Rows read from a file replaced meanwhile are not shown first: the list is read anew.
        if (first && closeAsked()) return Reading::Again;

        QMutexLocker hold(&s.lock);
        if (s.stopped) return Reading::Done;
        if (first) {
            if (broken) {
                hold.unlock();
                failList(s, statementError(query));
                return Reading::Done;
            }
            s.columns = columns;
            s.ready = batch;
            s.ended = end;
            first = false;
            s.tell([owner = s.owner] { emit owner->opened(); });
        } else {
            // A failing step after the first rows ends the list where it is.
            s.ready += batch;
            s.ended = end;
            if (s.waiting) {
                s.waiting = false;
                s.tell([owner = s.owner] { emit owner->rowsReady(); });
            }
        }
        if (end) return Reading::Done;
    }
}

} // namespace

ListReader::ListReader(const ConnectionSource &source, const QString &sql,
                       const QVariantList &params, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    std::shared_ptr<Shared> shared = m_shared;
    startCatalogueThread(
        [shared, source, sql, params] {
            // Again when the catalogue file was replaced before the first rows: the list is
            // read from the new one.
            while (readList(*shared, source, sql, params) == Reading::Again) {
                QMutexLocker hold(&shared->lock);
                if (shared->stopped) return;
                shared->closeAsked = false;
            }
        },
        [shared] { shared->stop(); },
        [shared] {
            QMutexLocker hold(&shared->lock);
            return shared->stopped;
        });
}

ListReader::~ListReader()
{
    m_shared->stop();
}

QSqlRecord ListReader::columns() const
{
    QMutexLocker hold(&m_shared->lock);
    return m_shared->columns;
}

QList<ListRow> ListReader::take()
{
    QMutexLocker hold(&m_shared->lock);
    QList<ListRow> rows;
    rows.swap(m_shared->ready);
    if (rows.isEmpty() && !m_shared->ended) m_shared->waiting = true;
    m_shared->wake.wakeAll();
    return rows;
}

bool ListReader::atEnd() const
{
    QMutexLocker hold(&m_shared->lock);
    return m_shared->ended && m_shared->ready.isEmpty();
}

} // namespace site
