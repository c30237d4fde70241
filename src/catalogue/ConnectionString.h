#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace site {

// The connection strings, exactly as the databases expect them; a value that holds ";", "{",
// "}" or surrounding blanks is quoted the ODBC way ({...} with "}" doubled).
QString catalogueConnectionString(const QString &serverHost, const QString &password);
QString myMusicConnectionString(const QString &serverHost, const QString &password);
QString serverDataConnectionString(const QString &dataServerHost, const QString &password);

// A value as it goes into a connection string.
QString connectionStringQuoted(const QString &value);
// The key=value pairs of a connection string, braces undone.
QList<QPair<QString, QString>> connectionStringPairs(const QString &connectionString);
// The value of a key ("server", "database", ...), matched without regard to case.
QString connectionStringValue(const QString &connectionString, const QString &key);
// The connection string with its password replaced, for messages.
QString maskPassword(const QString &connectionString);
// A driver's message with the value of every "pwd=" in it replaced, read the way a connection
// string is read; the rest of the text stays as it is.
QString maskPasswordsInText(const QString &text);

} // namespace site
