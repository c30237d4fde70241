#pragma once

#include "catalogue/Connection.h"

#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QVariantList>
#include <QVector>
#include <memory>

namespace site {

// One row of a list: its values in the order of the list's columns.
using ListRow = QVector<QVariant>;

// A list's statement run on a thread of its own, on a connection of its own there, and its rows
// read a batch at a time: neither the statement (whatever the data's layout) nor the reading of
// its rows holds the interface thread, and a list of a million rows is never read whole. One
// batch is read ahead, so that rows asked for are mostly there already.
class ListReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatchRows = 256;

    // Starts at once.
    ListReader(const ConnectionSource &source, const QString &sql, const QVariantList &params,
               QObject *parent = nullptr);
    // Stops the reading without waiting: a statement still running is interrupted where the
    // driver allows it, else it runs to its end on its own thread; its rows go nowhere.
    ~ListReader() override;

    // The list's columns, once opened() was emitted.
    QSqlRecord columns() const;
    // The rows read and not taken yet; the next ones are read meanwhile. When none are there
    // and more are to come, rowsReady() says when they are.
    QList<ListRow> take();
    // Every row has been taken (or no more can be read: the list keeps what it has).
    bool atEnd() const;

    // What the reading thread and the reader share.
    struct Shared;

signals:
    // The statement has run: its columns and its first rows are ready to take.
    void opened();
    // Rows that were asked for and not there yet are ready to take.
    void rowsReady();
    // The statement failed (never after opened()).
    void failed(const QString &why);

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace site
