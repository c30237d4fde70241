#include "players/AutoAdvance.h"

#include "players/DataControl.h"
#include "players/MediaPlayer.h"

namespace site {

AutoAdvance::AutoAdvance(DataControl &data, MediaPlayer &player, std::function<bool()> repeat,
                         std::function<void()> play)
    : m_data(data), m_player(player), m_repeat(std::move(repeat)), m_play(std::move(play))
{
}

void AutoAdvance::tick()
{
    const int state = m_player.playState();
    if (state != PlayStateEnded && state != PlayStateStopped && state != PlayStateReady) return;
    if (m_repeat()) {
        m_play();
        return;
    }
    if (m_data.isEmpty()) return;
    if (m_data.eof())
        m_data.moveFirst();
    else
        m_data.moveNext();
    m_play();
}

} // namespace site
