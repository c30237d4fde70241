#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace site {

class Dialogs;

// Runs one event handler. Any failure becomes a message box that says what could not be done
// and why; the window stays usable and nothing ends the program.
void guarded(Dialogs &dialogs, const QString &action, const std::function<void()> &handler);

// The box of a handler that failed: what could not be done and why.
void reportFailure(Dialogs &dialogs, const QString &action, const QString &why);

// The action of the handler running now on this thread; empty outside one.
QString currentAction();

// The rest of the handler running now, to be run later (when its rows are in): guarded as that
// handler, so that its failure says the same as if it had failed at once.
std::function<void()> later(Dialogs &dialogs, std::function<void()> rest);

// Connects a signal to a guarded handler.
template <typename Sender, typename Signal>
QMetaObject::Connection onEvent(Sender *sender, Signal signal, QObject *context, Dialogs &dialogs,
                                const QString &action, std::function<void()> handler)
{
    return QObject::connect(
        sender, signal, context,
        [&dialogs, action, handler = std::move(handler)]() { guarded(dialogs, action, handler); });
}

} // namespace site
