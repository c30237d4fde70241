#pragma once

#include <functional>

class QSqlDatabase;

namespace site {

// A function that stops the statement running on this open connection, callable from any
// thread while the connection stays open; empty where the driver offers none (the statement
// then runs to its end and its rows are dropped).
std::function<void()> statementInterrupter(const QSqlDatabase &db);

} // namespace site
