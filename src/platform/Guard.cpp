#include "platform/Guard.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace site {

void guarded(Dialogs &dialogs, const QString &action, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        dialogs.message(QStringLiteral("无法完成“%1”：%2").arg(action, describe(e)));
    } catch (...) {
        dialogs.message(QStringLiteral("无法完成“%1”：未知错误。").arg(action));
    }
}

} // namespace site
