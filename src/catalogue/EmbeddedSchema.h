#pragma once

#include <QString>

class QSqlDatabase;

namespace site {

// Creates every table and column that the system relies on in the embedded catalogue
// (both databases share one schema). Throws Failure.
void createEmbeddedSchema(QSqlDatabase &db);

// Creates a new embedded database file with the schema; an existing file is replaced.
void createEmbeddedDatabase(const QString &path);

} // namespace site
