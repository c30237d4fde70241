/*
 * Runs handlers so that their exceptions end in a message box, and keeps a per-thread stack of
 * action names from which deferred work learns the action it belongs to.
 */
#include "platform/Guard.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"

#include <QStringList>

namespace site {

namespace {

// The handlers running on this thread, innermost last.
thread_local QStringList t_actions;

} // namespace

void guarded(Dialogs &dialogs, const QString &action, const std::function<void()> &handler)
{
    t_actions << action;
    try {
        handler();
    } catch (const std::exception &e) {
        reportFailure(dialogs, action, describe(e));
    } catch (...) {
        reportFailure(dialogs, action, QStringLiteral("未知错误。"));
    }
    t_actions.removeLast();
}

void reportFailure(Dialogs &dialogs, const QString &action, const QString &why)
{
    dialogs.message(QStringLiteral("无法完成“%1”：%2").arg(action, why));
}

QString currentAction()
{
    return t_actions.isEmpty() ? QString() : t_actions.constLast();
}

std::function<void()> later(Dialogs &dialogs, std::function<void()> rest)
{
    // The action is copied now because its stack entry may be gone when the result runs; dialogs
    // is held by reference and must outlive it.
    return [&dialogs, action = currentAction(), rest = std::move(rest)] {
        guarded(dialogs, action, rest);
    };
}

} // namespace site
