#pragma once

#include <QString>

namespace site {

// The connection strings, exactly as the databases expect them.
QString catalogueConnectionString(const QString &serverHost, const QString &password);
QString myMusicConnectionString(const QString &serverHost, const QString &password);
QString serverDataConnectionString(const QString &dataServerHost, const QString &password);

// The value of a key ("server", "database", ...), matched without regard to case.
QString connectionStringValue(const QString &connectionString, const QString &key);
// The connection string with its password replaced, for messages.
QString maskPassword(const QString &connectionString);

} // namespace site
