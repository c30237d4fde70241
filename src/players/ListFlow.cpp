/*
 * Puts off what a handler does after its list until the data control reports the rows. The flag
 * m_loadPending, read when show() is called, decides where the outcome goes: to loadDone() or
 * loadFailed() during Load, later to the dialogs under the handler's action. loadDone() then runs
 * the clicks whenLoaded() queued, in their order.
 */
#include "players/ListFlow.h"

#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/SiteWindow.h"
#include "players/DataControl.h"

namespace site {

ListFlow::ListFlow(SiteWindow &window, DataControl &data, Dialogs &dialogs)
    : QObject(&window), m_window(window), m_data(data), m_dialogs(dialogs)
{
}

void ListFlow::show(std::function<void()> bind, std::function<void()> then)
{
    DataControl::Steps steps;
    steps.bind = std::move(bind);
    if (m_loadPending) {
        steps.shown = [this, then = std::move(then)] {
            try {
                if (then) then();
            } catch (const std::exception &e) {
                loadFailed(describe(e));
                return;
            }
            loadDone();
        };
        steps.failed = [this](const QString &why) { loadFailed(why); };
    } else {
        // Taken now, while the asking handler runs; the steps run later, after it has returned.
        const QString action = currentAction();
        steps.shown = [this, action, then = std::move(then)] {
            if (then) guarded(m_dialogs, action, then);
        };
        steps.failed = [this, action](const QString &why) {
            reportFailure(m_dialogs, action, why);
        };
    }
    m_data.refresh(std::move(steps));
}

void ListFlow::whenLoaded(const QString &action, std::function<void()> handler)
{
    if (!m_loadPending) {
        handler();
        return;
    }
    m_afterLoad.emplace_back(action, std::move(handler));
}

void ListFlow::loadDone()
{
    m_loadPending = false;
    // The flag is cleared and the queue moved out first, so a handler calling whenLoaded() runs at
    // once and cannot change the vector being walked.
    auto waiting = std::move(m_afterLoad);
    m_afterLoad.clear();
    for (const auto &[action, handler] : waiting)
        guarded(m_dialogs, action, handler);
}

void ListFlow::loadFailed(const QString &why)
{
    m_afterLoad.clear();
    emit m_window.loadFailed(why);
}

} // namespace site
