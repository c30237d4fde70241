/*
 * Holds a cursor over the rows of an SQL statement that a ListReader reads piece by piece.
 * refresh() starts a reader, and arrived() hands its first rows, with the reader for the rest, to
 * the model and puts the cursor on row 0. m_row is -1 when there are no rows and equals the row
 * count past the last one; eof() covers both. Moves that need a row not yet read ask the model to
 * fetch more.
 */
#include "players/DataControl.h"

#include "catalogue/ListReader.h"
#include "platform/Failure.h"

#include <QSqlRecord>

namespace site {

DataControl::DataControl(CatalogueBackend backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)), m_model(new ListModel(this))
{
}

DataControl::~DataControl() = default;

void DataControl::setConnectionString(const QString &connectionString)
{
    m_connectionString = connectionString;
}

void DataControl::setRecordSource(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void DataControl::refresh(Steps steps)
{
    // The older statement is stopped; its rows and steps go nowhere.
    m_pending = std::make_unique<ListReader>(ConnectionSource{m_connectionString, m_backend}, m_sql,
                                             m_params);
    // Kept as a plain pointer to tell readers apart: arrived() and failed() ignore one that is no
    // longer m_pending.
    ListReader *reader = m_pending.get();
    connect(reader, &ListReader::opened, this, [this, reader, steps] { arrived(reader, steps); });
    connect(reader, &ListReader::failed, this,
            [this, reader, steps](const QString &why) { failed(reader, steps, why); });
}

void DataControl::arrived(ListReader *reader, const Steps &steps)
{
    if (m_pending.get() != reader) return;
    // Taken out of m_pending first, so that a step which calls refresh() again does not destroy
    // the reader in use here.
    std::unique_ptr<ListReader> rest = std::move(m_pending);
    disconnect(rest.get(), nullptr, this, nullptr);
    const QSqlRecord columns = rest->columns();
    QList<ListRow> rows = rest->take();
    // A finished reader is dropped, and the model then gets null for the rest.
    if (rest->atEnd()) rest.reset();
    m_model->show(columns, std::move(rows), std::move(rest));
    m_row = m_model->rowCount() > 0 ? 0 : -1;
    // bind runs before the signals and shown after them, so listeners find the binding already
    // done.
    if (steps.bind) steps.bind();
    emit refreshed();
    emit currentRowChanged(m_row);
    if (steps.shown) steps.shown();
}

// The model and the cursor are left alone, so the rows of the last good refresh stay in view.
void DataControl::failed(ListReader *reader, const Steps &steps, const QString &why)
{
    if (m_pending.get() != reader) return;
    m_pending.reset();
    if (steps.failed) steps.failed(why);
}

bool DataControl::isEmpty() const
{
    // No rows yet, with more to come, does not count as empty.
    return m_model->rowCount() == 0 && !m_model->moreToCome();
}

bool DataControl::eof() const
{
    return m_row < 0 || m_row >= m_model->rowCount();
}

void DataControl::moveFirst()
{
    if (m_model->rowCount() == 0 && m_model->canFetchMore()) m_model->fetchMore();
    m_row = m_model->rowCount() > 0 ? 0 : -1;
    emit currentRowChanged(m_row);
}

// Tells whether moveNext() would have to stay put. On row 99 with 100 rows read, it asks for more;
// if there are still 100 and the reader has not ended, it returns true. At the end it returns
// false, so the caller can go back to the first row.
bool DataControl::waitsForNextRow()
{
    if (eof() || m_row + 1 < m_model->rowCount()) return false;
    if (m_model->canFetchMore()) m_model->fetchMore();
    return m_row + 1 >= m_model->rowCount() && m_model->moreToCome();
}

void DataControl::moveNext()
{
    if (eof()) return;
    const int next = m_row + 1;
    if (next >= m_model->rowCount() && m_model->canFetchMore()) m_model->fetchMore();
    // The next row is still being read: the cursor stays where it is.
    if (next >= m_model->rowCount() && m_model->moreToCome()) return;
    // Past the last row the record set is at its end: no current row.
    m_row = next < m_model->rowCount() ? next : m_model->rowCount();
    // Listeners get -1 past the end, although m_row itself holds the row count.
    emit currentRowChanged(eof() ? -1 : m_row);
}

void DataControl::setCurrentRow(int row)
{
    // Setting the current row again emits nothing, so a listener that sets the same row back
    // causes no loop.
    if (row == m_row || row < 0 || row >= m_model->rowCount()) return;
    m_row = row;
    emit currentRowChanged(m_row);
}

QVariant DataControl::field(const QString &name) const
{
    if (eof()) throw Failure(QStringLiteral("没有当前记录。"));
    // QSqlRecord looks names up without regard to case.
    const int index = m_model->record().indexOf(name);
    if (index < 0) throw Failure(QStringLiteral("记录中没有字段“%1”。").arg(name));
    return m_model->value(m_row, index);
}

} // namespace site
