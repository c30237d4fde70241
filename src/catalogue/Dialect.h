#pragma once

#include <QString>

namespace site {

enum class Dialect { SqlServer, Sqlite };

// "select top N rest" on SQL Server, "select rest limit N" on SQLite.
QString selectTop(Dialect dialect, int n, const QString &rest);
// A literal that keeps Chinese text on SQL Server whatever the database's code page (N'...').
QString textLiteral(Dialect dialect, const QString &text);

} // namespace site
