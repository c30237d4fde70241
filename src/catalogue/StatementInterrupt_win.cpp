#include "catalogue/StatementInterrupt.h"

#include <QSqlDatabase>

namespace site {

// Qt's SQLite driver for Windows carries its own copy of SQLite, whose functions it does not
// export, and QODBC offers no cancel: a superseded statement runs to its end and its rows are
// dropped.
std::function<void()> statementInterrupter(const QSqlDatabase &)
{
    return {};
}

} // namespace site
