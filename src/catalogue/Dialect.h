#pragma once

#include <QString>

namespace site {

enum class Dialect { SqlServer, Sqlite };

// "select top N rest" on SQL Server, "select rest limit N" on SQLite.
QString selectTop(Dialect dialect, int n, const QString &rest);
// A literal that keeps Chinese text on SQL Server whatever the database's code page (N'...').
QString textLiteral(Dialect dialect, const QString &text);
// A statement kept as the forms write it for SQL Server, character for character, rendered for
// the database that receives it: on SQL Server a literal holding non-ASCII text gets its N (a
// code page without Chinese would compare question marks); on SQLite a leading "select top N"
// becomes "select ... limit N". Nothing else changes.
QString statementFor(Dialect dialect, const QString &written);

} // namespace site
