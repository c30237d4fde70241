#pragma once

#include "catalogue/Connection.h"
#include "platform/Text.h"
#include "players/ListModel.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>

namespace site {

class ListReader;

// The data control of a player window: a list read off the interface thread on a connection of
// its own, with one current row. Rows are read lazily, a batch at a time, as the grid or the
// cursor reach them.
class DataControl : public QObject
{
    Q_OBJECT
public:
    explicit DataControl(CatalogueBackend backend, QObject *parent = nullptr);
    ~DataControl() override;

    void setConnectionString(const QString &connectionString);
    void setRecordSource(const QString &sql, const QVariantList &params = {});

    // What a refresh does once its rows are in: bind puts the grid on the new columns, then
    // refreshed() is emitted, then shown runs (the rest of the handler that asked for it).
    // failed gets why the statement could not run; the list shown before then stays.
    struct Steps
    {
        std::function<void()> bind;
        std::function<void()> shown;
        std::function<void(const QString &why)> failed;
    };
    // Runs the record source off the interface thread and returns at once. The list shown
    // before stays until the new rows arrive; then they are shown with the first row current.
    // A newer refresh supersedes one still running: its statement is stopped and none of its
    // steps runs.
    void refresh(Steps steps = {});
    // A refresh is running: its rows have not arrived yet.
    bool loading() const { return m_pending != nullptr; }

    ListModel *model() const { return m_model; }

    // The record set.
    bool eof() const; // past the last row, or no rows
    bool isEmpty() const;
    void moveFirst();
    void moveNext();
    // The current row is the last one read and the next is still being read: a move now
    // would have nowhere to go. Asks for it.
    bool waitsForNextRow();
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
    // A new list is shown: its first row is current.
    void refreshed();

private:
    void arrived(ListReader *reader, const Steps &steps);
    void failed(ListReader *reader, const Steps &steps, const QString &why);

    CatalogueBackend m_backend;
    QString m_connectionString;
    QString m_sql;
    QVariantList m_params;
    ListModel *m_model;
    // The refresh whose rows have not arrived yet.
    std::unique_ptr<ListReader> m_pending;
    int m_row = -1;
    QString m_caption;
};

} // namespace site
