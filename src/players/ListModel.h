#pragma once

#include "catalogue/ListReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlRecord>
#include <memory>

namespace site {

// The rows of the list a data control shows, as far as they have been read. The rows are read
// off the interface thread by the list's reader; fetchMore() hands over the next batch at once
// when it has been read ahead, and otherwise the rows are added when they arrive.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    // Shows a new list: its columns, its first rows, and the reader of the rest (null: no more).
    void show(const QSqlRecord &columns, QList<ListRow> rows, std::unique_ptr<ListReader> rest);
    // Shows nothing.
    void clear();

    // The columns, and one row with its values.
    QSqlRecord record() const { return m_columns; }
    QSqlRecord record(int row) const;
    QVariant value(int row, int column) const;
    // More rows are still to come, whether read ahead or still being read.
    bool moreToCome() const;
    // Asked for more rows that are not there yet.
    bool waitingForRows() const { return m_waiting; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // Rows asked for and not there have been added (or no more will come).
    void rowsArrived();

private:
    void append(QList<ListRow> rows);

    QSqlRecord m_columns;
    QList<ListRow> m_rows;
    std::unique_ptr<ListReader> m_rest;
    QHash<int, QVariant> m_captions;
    bool m_waiting = false;
};

} // namespace site
