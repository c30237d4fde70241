#include "catalogue/StatementInterrupt.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace site {

namespace {

using Interrupt = void (*)(void *);

// Qt's SQLite driver here uses the system's shared library: loaded once more, it is the same
// one, and its sqlite3_interrupt may be called from any thread.
Interrupt sqliteInterrupt()
{
    static const Interrupt interrupt = [] {
        QLibrary library(QStringLiteral("sqlite3"), 0);
        return library.load() ? reinterpret_cast<Interrupt>(library.resolve("sqlite3_interrupt"))
                              : nullptr;
    }();
    return interrupt;
}

} // namespace

std::function<void()> statementInterrupter(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE")) return {};
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return {};
    void *connection = *static_cast<void *const *>(handle.constData());
    const Interrupt interrupt = sqliteInterrupt();
    if (!connection || !interrupt) return {};
    return [interrupt, connection] { interrupt(connection); };
}

} // namespace site
