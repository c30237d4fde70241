#pragma once

#include <QString>

namespace site {

class MediaPlayer;

// Keeps the automatic advance from running through a list of titles that cannot be played:
// each title the player gave up on counts once, a title that plays starts the count afresh,
// and after kLimit in a row the advance stops until the user plays again.
class DeadEntryGuard
{
public:
    static constexpr int kLimit = 5;

    explicit DeadEntryGuard(const MediaPlayer &player) : m_player(player) {}

    // Asked before each tick of the advance: false once the advance has to stop.
    bool mayAdvance();
    // A title was put into the player (by the user or by the advance).
    void played() { m_counted = false; }
    // The user played: the count starts afresh and the advance runs again.
    void reset();
    // Holds the advance until the next play by the user, without counting anything.
    void hold() { m_stopped = true; }

    bool stopped() const { return m_stopped; }
    int deadInARow() const { return m_dead; }

    // The second status line for a title that cannot be played, and once the list stopped.
    static QString deadText(const QString &reason);
    static QString stoppedText(const QString &reason);

private:
    const MediaPlayer &m_player;
    int m_dead = 0;
    bool m_counted = true;
    bool m_stopped = false;
};

} // namespace site
