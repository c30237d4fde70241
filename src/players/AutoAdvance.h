#pragma once

#include "platform/MediaEngine.h"

#include <functional>

class QObject;
class QTimer;

namespace site {

class DataControl;
class Dialogs;
class MediaPlayer;

// The one-second automatic advance of every player window. When the player has ended, stopped
// or is ready, it replays the current row (repeat) or moves to the next row and plays; after
// the last row one tick goes past the end and plays nothing, the next starts at the first row.
class AutoAdvance
{
public:
    AutoAdvance(DataControl &data, MediaPlayer &player, std::function<bool()> repeat,
                std::function<void()> play);
    void tick();
    // The play states in which a tick acts: ended, stopped and ready.
    static bool actsOn(PlayState playState);

private:
    DataControl &m_data;
    MediaPlayer &m_player;
    std::function<bool()> m_repeat;
    std::function<void()> m_play;
};

// Runs tick on every timeout of the window's timer through the failure guard. A tick that comes
// while the last one still shows its failure message is dropped, so messages do not pile up.
void connectGuardedTick(QTimer *timer, QObject *context, Dialogs &dialogs,
                        std::function<void()> tick);

} // namespace site
