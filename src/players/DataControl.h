#pragma once

#include "catalogue/Connection.h"
#include "platform/Text.h"

#include <QObject>
#include <QSqlQueryModel>
#include <QVariantList>
#include <memory>

namespace site {

// The data control of a player window: a query model on a connection of its own, with one
// current row. Rows are fetched lazily, about 256 at a time, as the grid or the cursor reach them.
class DataControl : public QObject
{
    Q_OBJECT
public:
    explicit DataControl(CatalogueBackend backend, QObject *parent = nullptr);
    ~DataControl() override;

    void setConnectionString(const QString &connectionString);
    void setRecordSource(const QString &sql, const QVariantList &params = {});
    // Runs the record source on a fresh connection; the first row becomes current. When the
    // query cannot run, throws Failure and the list shown before stays.
    void refresh();

    QSqlQueryModel *model() const { return m_model; }

    // The record set.
    bool eof() const; // past the last row, or no rows
    bool isEmpty() const;
    void moveFirst();
    void moveNext();
    // The current row's value of a column (name matched without regard to case); null-aware.
    // Throws Failure without a current row or for an unknown column.
    QVariant field(const QString &name) const;
    int currentRow() const { return m_row; }
    // The grid's click: that row becomes current.
    void setCurrentRow(int row);
    // The control is invisible: its caption is only kept.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }

signals:
    void currentRowChanged(int row);
    void refreshed();

private:
    CatalogueBackend m_backend;
    QString m_connectionString;
    QString m_sql;
    QVariantList m_params;
    std::unique_ptr<Connection> m_connection;
    QSqlQueryModel *m_model;
    int m_row = -1;
    QString m_caption;
};

} // namespace site
