#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace site {

class Dialogs;

// Runs one event handler. Any failure becomes a message box that says what could not be done
// and why; the window stays usable and nothing ends the program.
void guarded(Dialogs &dialogs, const QString &action, const std::function<void()> &handler);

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
