#pragma once

#include "players/DataControl.h"

#include <QTest>

namespace site::test {

// How long a test waits, through the event loop, for a list read off the interface thread.
constexpr int kListWaitMs = 30000;

// Waits until the rows of the control's newest list have arrived (or the list failed); what the
// handler does after its rows runs as they arrive. False when that did not happen in time.
inline bool waitForList(DataControl &data)
{
    return QTest::qWaitFor([&data] { return !data.loading(); }, kListWaitMs);
}

// The same for a player window, whose Load may still be under way.
template <typename Window> bool waitForLists(Window *window)
{
    return QTest::qWaitFor(
        [window] { return !window->loadPending() && !window->dataControl().loading(); },
        kListWaitMs);
}

} // namespace site::test
