#pragma once

#include "catalogue/Dialect.h"
#include "catalogue/EmbeddedFiles.h"
#include "platform/FileIdentity.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace site {

// Where the catalogue lives: SQL Server through ODBC, or the embedded SQLite catalogue
// (<folder>/<server>/<database>.sqlite).
struct CatalogueBackend
{
    bool embedded = false;
    QString folder;
};

// What a worker thread needs to open a connection of its own (a Qt SQL connection belongs to the
// thread that made it): the connection string with its password, and the backend.
struct ConnectionSource
{
    QString connectionString;
    CatalogueBackend backend;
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
    void open(const ConnectionSource &source) { open(source.connectionString, source.backend); }
    void close();
    // Closes the handle but stays open: the next statement opens it afresh.
    void disconnect();
    // How a connection on a thread without an event loop (a worker) is asked to close its
    // embedded file when another file has been put at its path; it must then disconnect soon.
    // By default a connection is closed on its own thread: at once when that is the asking
    // thread, else through the event loop of the interface thread. Set before open().
    void setCloseRequest(std::function<void()> request) { m_closeRequest = std::move(request); }
    // Stops the statement running on the connection, from any thread, while it stays open;
    // empty where the driver offers no such thing.
    std::function<void()> interrupter() const;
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

    // How long a statement on the interface thread waits on a lock held elsewhere: a locked
    // database answers "busy" at once rather than freeze the windows. Off that thread nobody
    // waits for the answer, and a statement waits as the server does.
    static constexpr int kLockWaitMs = 250;
    // An embedded catalogue has no server to wait for locks: its workers wait this long.
    static constexpr int kWorkerLockWaitMs = 5000;
    static bool onInterfaceThread();
    // What a new SQL Server connection is told on the calling thread: a short lock wait on the
    // interface thread, nothing elsewhere.
    static QStringList lockWaitStatements(QSqlDriver::DbmsType dbms);

    // The host path of an embedded database named by a connection string.
    static QString embeddedPath(const QString &connectionString, const QString &folder);

private:
    void connect();
    void reopenIfBroken() const;
    std::function<void()> closeRequest();
    void disconnectIfStale();
    [[noreturn]] void fail(const QSqlError &error, const QString &what) const;

    QString m_name;
    QString m_connectionString;
    CatalogueBackend m_backend;
    Dialect m_dialect = Dialect::SqlServer;
    bool m_open = false;
    mutable bool m_broken = false;
    // Which file an embedded connection opened, to notice another one put at its path.
    QByteArray m_file;
    EmbeddedFiles::HolderPtr m_holder;
    std::function<void()> m_closeRequest;
    // Cleared when the connection goes; a close asked through the event loop checks it.
    std::shared_ptr<Connection *> m_self;
};

// Connect options of an embedded catalogue: a statement waits only briefly on a locked file on
// the user-interface thread, where every click would wait as long; workers may wait longer.
QString sqliteConnectOptions();

// The SQLite address of a database file, every path character kept as it stands.
QString sqliteUri(const QString &absolutePath);

} // namespace site
