#pragma once

#include "catalogue/Dialect.h"
#include "platform/FileIdentity.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <functional>

namespace site {

// Where the catalogue lives: SQL Server through ODBC, or the embedded SQLite catalogue
// (<folder>/<server>/<database>.sqlite).
struct CatalogueBackend
{
    bool embedded = false;
    QString folder;
};

// One database connection. Created empty; open() connects with a connection string.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Loads the backend's database driver (a plugin and its client library) in the calling
    // thread, whichever it is: done on a worker, the first open on the window thread finds it
    // loaded.
    static void loadDriver(const CatalogueBackend &backend);

    // Throws Failure (the password masked) when the database cannot be opened. An embedded
    // database that does not exist fails and is never created by opening.
    void open(const QString &connectionString, const CatalogueBackend &backend);
    void close();
    // Opened and not closed. After a failed statement the handle is opened afresh before the
    // next one, so a database that was gone, locked or replaced is reached again.
    bool isOpen() const;
    Dialect dialect() const { return m_dialect; }
    QSqlDatabase database() const;
    QString connectionString() const { return m_connectionString; }

    // Runs a statement with its values as parameters. Throws Failure.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {}) const;
    // The first column of the first row; throws Failure on an empty result.
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;
    // Walks every row of a record set to its end.
    void walk(const QString &sql, const QVariantList &params,
              const std::function<void(const QSqlRecord &)> &row) const;
    // Runs work as one transaction where the driver has them: a failure rolls everything back.
    void inTransaction(const std::function<void()> &work) const;

    // How long a statement waits on a lock held elsewhere. Statements run on the window thread,
    // so a locked database must answer "busy" at once rather than freeze the window.
    static constexpr int kLockWaitMs = 250;

    // The host path of an embedded database named by a connection string.
    static QString embeddedPath(const QString &connectionString, const QString &folder);

private:
    void connect();
    void reopenIfBroken() const;
    [[noreturn]] void fail(const QSqlError &error, const QString &what) const;

    QString m_name;
    QString m_connectionString;
    CatalogueBackend m_backend;
    Dialect m_dialect = Dialect::SqlServer;
    bool m_open = false;
    mutable bool m_broken = false;
    // Which file an embedded connection opened, to notice another one put at its path.
    QByteArray m_file;
};

// The SQLite address of a database file, every path character kept as it stands.
QString sqliteUri(const QString &absolutePath);

} // namespace site
