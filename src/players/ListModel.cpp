/*
 * Holds the rows read so far and pulls further batches from the reader as the view or the cursor
 * asks. show() swaps in a whole list under a model reset. fetchMore() appends a batch that is
 * ready, or sets m_waiting so that the reader's next rowsReady delivers it.
 */
#include "players/ListModel.h"

namespace site {

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

void ListModel::show(const QSqlRecord &columns, QList<ListRow> rows,
                     std::unique_ptr<ListReader> rest)
{
    beginResetModel();
    m_columns = columns;
    m_rows = std::move(rows);
    // Captions are keyed by column number, so those of the old columns must not carry over to the
    // new ones.
    m_captions.clear();
    m_waiting = false;
    // The reader of the list shown before goes now: its thread ends on its own.
    m_rest = std::move(rest);
    if (m_rest) {
        connect(m_rest.get(), &ListReader::rowsReady, this, [this] {
            // Without a request the batch stays in the reader, and a later fetchMore() takes it.
            if (!m_waiting) return;
            m_waiting = false;
            // The batch may be empty at the end of the list; append() then adds nothing, but
            // rowsArrived() still tells whoever waits.
            append(m_rest->take());
            emit rowsArrived();
        });
    }
    endResetModel();
}

void ListModel::clear()
{
    show({}, {}, nullptr);
}

QSqlRecord ListModel::record(int row) const
{
    QSqlRecord r = m_columns;
    // A row out of range gives the columns without values, so the field names can still be looked
    // up.
    if (row < 0 || row >= m_rows.size()) return r;
    const ListRow &values = m_rows.at(row);
    for (int c = 0; c < r.count() && c < values.size(); ++c)
        r.setValue(c, values.at(c));
    return r;
}

QVariant ListModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size()) return {};
    // A column out of range gives an invalid QVariant, as QList::value() does.
    return m_rows.at(row).value(column);
}

bool ListModel::moreToCome() const
{
    return m_rest && !m_rest->atEnd();
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.count();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return value(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (m_captions.contains(section)) return m_captions.value(section);
        if (section >= 0 && section < m_columns.count()) return m_columns.fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                              int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.count() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_captions.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && moreToCome();
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    // While a request is open the rowsReady handler takes the next batch, so repeated calls from
    // the view do nothing.
    if (parent.isValid() || !m_rest || m_waiting) return;
    QList<ListRow> rows = m_rest->take();
    if (rows.isEmpty()) {
        // Still being read: added when they arrive.
        m_waiting = !m_rest->atEnd();
        return;
    }
    append(std::move(rows));
}

void ListModel::append(QList<ListRow> rows)
{
    // An empty batch must not reach beginInsertRows(), whose last row would then come before its
    // first. With 100 rows held and 50 new ones, the inserted range is 100 to 149.
    if (rows.isEmpty()) return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows += std::move(rows);
    endInsertRows();
}

} // namespace site
