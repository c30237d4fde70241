/*
 * Keeps a player going from a timer: a tick that finds it idle replays the row or moves the
 * DataControl's cursor, then calls play.
 */
#include "players/AutoAdvance.h"

#include "platform/Guard.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"

#include <QTimer>
#include <memory>

namespace site {

AutoAdvance::AutoAdvance(DataControl &data, MediaPlayer &player, std::function<bool()> repeat,
                         std::function<void()> play)
    : m_data(data), m_player(player), m_repeat(std::move(repeat)), m_play(std::move(play))
{
}

bool AutoAdvance::actsOn(PlayState state)
{
    return state == PlayState::Ended || state == PlayState::Stopped || state == PlayState::Ready;
}

void AutoAdvance::tick()
{
    if (!actsOn(m_player.playState())) return;
    if (m_repeat()) {
        m_play();
        return;
    }
    if (m_data.isEmpty()) return;
    // The next rows are still being read: the advance waits for them, a tick at a time.
    if (m_data.waitsForNextRow()) return;
    // With three rows, a tick on row 2 moves the cursor past the end, and the next tick returns it
    // to row 0.
    if (m_data.eof())
        m_data.moveFirst();
    else
        m_data.moveNext();
    m_play();
}

void connectGuardedTick(QTimer *timer, QObject *context, Dialogs &dialogs,
                        std::function<void()> tick)
{
    // Shared because the lambda's own captures are const. It stays true while a message box runs
    // its event loop and the timer fires again.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, context, [busy, &dialogs, tick = std::move(tick)] {
        if (*busy) return;
        *busy = true;
        guarded(dialogs, QStringLiteral("自动播放"), tick);
        *busy = false;
    });
}

} // namespace site
