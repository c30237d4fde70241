#include "catalogue/Connection.h"

#include "catalogue/ConnectionString.h"
#include "catalogue/StatementInterrupt.h"
#include "platform/Failure.h"
#include "platform/FileIdentity.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>

namespace site {

namespace {

QAtomicInt g_connectionCounter;

QString errorText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral("：") + text;
    return text.isEmpty() ? QStringLiteral("未知数据库错误") : text;
}

} // namespace

QString sqliteUri(const QString &absolutePath)
{
    // Every character that means something in an address is escaped, so that "#", "?" or "%61"
    // in a folder name stay part of the path.
    const QByteArray path = QUrl::toPercentEncoding(QDir::fromNativeSeparators(absolutePath), "/:");
    return QStringLiteral("file://") + (path.startsWith('/') ? QString() : QStringLiteral("/")) +
           QString::fromLatin1(path);
}

Connection::Connection()
    : m_name(QStringLiteral("site-connection-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_self(std::make_shared<Connection *>(this))
{
}

Connection::~Connection()
{
    *m_self = nullptr;
    close();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return m_open;
}

void Connection::close()
{
    m_open = false;
    m_broken = false;
    m_file.clear();
    disconnect();
}

void Connection::disconnect()
{
    m_broken = true;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = database();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Only now that the file is closed may another one at its path be opened.
    EmbeddedFiles::leave(m_holder);
    m_holder.reset();
}

std::function<void()> Connection::interrupter() const
{
    return statementInterrupter(database());
}

bool Connection::onInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QString sqliteConnectOptions()
{
    // A lock must not hold the interface; a worker may wait for it.
    return QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
        .arg(Connection::onInterfaceThread() ? Connection::kLockWaitMs
                                             : Connection::kWorkerLockWaitMs);
}

QStringList Connection::lockWaitStatements(QSqlDriver::DbmsType dbms)
{
    if (dbms != QSqlDriver::MSSqlServer || !onInterfaceThread()) return {};
    return {QStringLiteral("SET LOCK_TIMEOUT %1").arg(kLockWaitMs)};
}

QString Connection::embeddedPath(const QString &connectionString, const QString &folder)
{
    const QString server = connectionStringValue(connectionString, QStringLiteral("server"));
    const QString database = connectionStringValue(connectionString, QStringLiteral("database"));
    return folder + QLatin1Char('/') + server + QLatin1Char('/') + database +
           QStringLiteral(".sqlite");
}

void Connection::loadDriver(const CatalogueBackend &backend)
{
    const QString name = QStringLiteral("site-driver-%1").arg(quintptr(QThread::currentThreadId()));
    QSqlDatabase::addDatabase(
        backend.embedded ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC"), name);
    QSqlDatabase::removeDatabase(name);
}

void Connection::open(const QString &connectionString, const CatalogueBackend &backend)
{
    close();
    m_connectionString = connectionString;
    m_backend = backend;
    connect();
    m_open = true;
}

void Connection::connect()
{
    disconnect();
    const QString shown = maskPassword(m_connectionString);
    if (m_backend.embedded) {
        const QString server = connectionStringValue(m_connectionString, QStringLiteral("server"));
        const QString name = connectionStringValue(m_connectionString, QStringLiteral("database"));
        const QString path = embeddedPath(m_connectionString, m_backend.folder);
        // Names with path separators would reach outside the catalogue folder.
        const bool plain = !server.isEmpty() && !name.isEmpty() &&
                           !server.contains(QLatin1Char('/')) &&
                           !server.contains(QLatin1Char('\\')) &&
                           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                           server != QLatin1String("..") && name != QLatin1String("..");
        if (!plain || !QFileInfo(path).isFile())
            throw Failure(QStringLiteral("无法连接数据库（%1）：找不到服务器“%2”上的数据库“%3”。")
                              .arg(shown, server, name));
        m_holder = EmbeddedFiles::enter(path, closeRequest(), &m_file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // mode=rw: opening never creates a missing file.
        db.setConnectOptions(sqliteConnectOptions());
        db.setDatabaseName(sqliteUri(QFileInfo(path).absoluteFilePath()) +
                           QStringLiteral("?mode=rw"));
        m_dialect = Dialect::Sqlite;
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            db = QSqlDatabase();
            disconnect();
            throw Failure(QStringLiteral("无法连接数据库（%1）：%2").arg(shown, why));
        }
        // Readers never hold writers off: a list still being read (its statement stays open
        // until its last row is fetched) must not make a save fail. The mode stays with the
        // file; where it cannot be set now (the file busy or read-only) the next opening tries.
        // It is not worth a wait: a file that is busy is switched at a later opening.
        // The switch syncs the whole file to disk, and a file just copied in (a restore) can
        // hold hundreds of megabytes not yet written: the interface thread leaves it to the
        // lists' and counts' workers, which open the file right after.
        if (!QCoreApplication::instance() || !onInterfaceThread()) {
            QSqlQuery wal(db);
            wal.exec(QStringLiteral("pragma busy_timeout=0"));
            wal.exec(QStringLiteral("pragma journal_mode=wal"));
            wal.exec(QStringLiteral("pragma busy_timeout=%1")
                         .arg(onInterfaceThread() ? kLockWaitMs : kWorkerLockWaitMs));
            wal.finish();
        }
        EmbeddedFiles::opened(m_holder);
        m_broken = false;
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    db.setDatabaseName(m_connectionString);
    m_dialect = Dialect::SqlServer;
    if (!db.open(QString(), QString())) {
        // The driver may quote the string back: mask by its pwd= pairs, never by searching for
        // the password's letters.
        const QString why = maskPasswordsInText(errorText(db.lastError()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Failure(QStringLiteral("无法连接数据库（%1）：%2").arg(shown, why));
    }
    if (db.driver()->dbmsType() == QSqlDriver::SQLite) m_dialect = Dialect::Sqlite;
    for (const QString &statement : lockWaitStatements(db.driver()->dbmsType())) {
        QSqlQuery lockWait(db);
        lockWait.exec(statement);
    }
    m_broken = false;
}

std::function<void()> Connection::closeRequest()
{
    if (m_closeRequest) return m_closeRequest;
    // Closed on its own thread, where it is also destroyed: the token tells whether it still is.
    QThread *own = QThread::currentThread();
    std::weak_ptr<Connection *> token = m_self;
    return [own, token] {
        const auto closeIfStale = [token] {
            if (const auto self = token.lock(); self && *self) (*self)->disconnectIfStale();
        };
        if (QThread::currentThread() == own) {
            closeIfStale();
            return;
        }
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == own)
            QMetaObject::invokeMethod(app, closeIfStale, Qt::QueuedConnection);
    };
}

void Connection::disconnectIfStale()
{
    if (m_holder && m_file != fileIdentity(embeddedPath(m_connectionString, m_backend.folder)))
        disconnect();
}

void Connection::reopenIfBroken() const
{
    if (!m_open) throw Failure(QStringLiteral("数据库没有连接。"));
    // A file put in the place of the open one (copied over by a new catalogue, deleted and
    // written again) is read from now on, not the old one the handle still holds.
    if (m_backend.embedded && !m_file.isEmpty() &&
        fileIdentity(embeddedPath(m_connectionString, m_backend.folder)) != m_file)
        m_broken = true;
    if (!m_broken && database().isOpen()) return;
    const_cast<Connection *>(this)->connect();
    m_broken = false;
}

void Connection::fail(const QSqlError &error, const QString &what) const
{
    m_broken = true;
    const QString code = error.nativeErrorCode();
    const bool busy = m_dialect == Dialect::Sqlite
                          ? (code == QLatin1String("5") || code == QLatin1String("6"))
                          : code == QLatin1String("1222");
    if (busy)
        throw Failure(QStringLiteral("数据库忙：别的程序正在使用数据库，请稍后再试。（%1）")
                          .arg(errorText(error)));
    throw Failure(what + errorText(error));
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &params) const
{
    reopenIfBroken();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) fail(query.lastError(), QStringLiteral("数据库语句出错："));
    for (const QVariant &p : params)
        query.addBindValue(p);
    if (!query.exec()) fail(query.lastError(), QStringLiteral("数据库语句出错："));
    return query;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params) const
{
    QSqlQuery query = exec(sql, params);
    if (!query.next())
        throw Failure(QStringLiteral("查询没有返回任何行：%1").arg(sql.simplified()));
    const QVariant value = query.value(0);
    query.finish();
    return value;
}

void Connection::walk(const QString &sql, const QVariantList &params,
                      const std::function<void(const QSqlRecord &)> &row) const
{
    QSqlQuery query = exec(sql, params);
    while (query.next())
        row(query.record());
    query.finish();
}

void Connection::inTransaction(const std::function<void()> &work) const
{
    reopenIfBroken();
    QSqlDatabase db = database();
    const bool transaction = db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
    try {
        work();
        if (transaction && !db.commit())
            fail(db.lastError(), QStringLiteral("数据库没有接受这次保存："));
    } catch (...) {
        if (transaction) db.rollback();
        throw;
    }
}

} // namespace site
