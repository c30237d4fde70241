#include "players/DataControl.h"

#include "platform/Failure.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace site {

DataControl::DataControl(CatalogueBackend backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)), m_model(new QSqlQueryModel(this))
{
}

DataControl::~DataControl()
{
    // The model's query must go before its connection.
    m_model->clear();
}

void DataControl::setConnectionString(const QString &connectionString)
{
    m_connectionString = connectionString;
}

void DataControl::setRecordSource(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void DataControl::refresh()
{
    auto connection = std::make_unique<Connection>();
    connection->open(m_connectionString, m_backend);
    QSqlQuery query(connection->database());
    if (!query.prepare(m_sql))
        throw Failure(QStringLiteral("数据库语句出错：%1").arg(query.lastError().text()));
    for (const QVariant &p : m_params)
        query.addBindValue(p);
    if (!query.exec())
        throw Failure(QStringLiteral("数据库语句出错：%1").arg(query.lastError().text()));

    m_model->setQuery(std::move(query));
    // The old list's connection goes only now that its query is gone.
    m_connection = std::move(connection);
    m_row = m_model->rowCount() > 0 ? 0 : -1;
    emit refreshed();
    emit currentRowChanged(m_row);
}

bool DataControl::isEmpty() const
{
    return m_model->rowCount() == 0 && !m_model->canFetchMore();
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

void DataControl::moveNext()
{
    if (eof()) return;
    const int next = m_row + 1;
    if (next >= m_model->rowCount() && m_model->canFetchMore()) m_model->fetchMore();
    // Past the last row the record set is at its end: no current row.
    m_row = next < m_model->rowCount() ? next : m_model->rowCount();
    emit currentRowChanged(eof() ? -1 : m_row);
}

void DataControl::setCurrentRow(int row)
{
    if (row == m_row || row < 0 || row >= m_model->rowCount()) return;
    m_row = row;
    emit currentRowChanged(m_row);
}

QVariant DataControl::field(const QString &name) const
{
    if (eof()) throw Failure(QStringLiteral("没有当前记录。"));
    const QSqlRecord record = m_model->record(m_row);
    const int index = record.indexOf(name);
    if (index < 0) throw Failure(QStringLiteral("记录中没有字段“%1”。").arg(name));
    return record.value(index);
}

} // namespace site
