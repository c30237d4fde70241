#pragma once

#include <QString>
#include <functional>

namespace site {

class MediaPlayer;

// Keeps the automatic advance from running through a list of titles that cannot be played.
// A title that fails before it really played counts as dead whenever its failure arrives; a
// title that plays starts the count afresh. After kLimit dead titles in a row the advance waits
// and tries the next title every kRetryWait, until a title plays or the user plays: a try costs
// one small request, and an unattended screen resumes soon after a short outage.
class DeadEntryGuard
{
public:
    static constexpr int kLimit = 5;
    static constexpr qint64 kRetryWait = 10 * 1000;
    // How long a title may stay at one position while it should be playing.
    static constexpr qint64 kStallTime = 15 * 1000;

    explicit DeadEntryGuard(const MediaPlayer &player);

    // Asked before each tick of the advance: false while the advance waits or is held.
    bool mayAdvance();
    // A title was put into the player (by the user or by the advance).
    void played();
    // The title in the player cannot be played (the player said so).
    void failed();
    // The title was refused before it reached the player.
    void refused();
    // The user played: the count starts afresh and the advance runs again.
    void reset();
    // Holds the advance until the next play by the user, without counting anything.
    void hold() { m_held = true; }
    // Asked at each tick: true when the title in the player has stayed at one position for
    // kStallTime while playing, buffering or on its way, its buffer not filling either. The
    // title then counts as dead, whether or not it moved before; the caller stops it.
    bool stalled();

    // The clock the waits are measured by, in milliseconds.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

    // Held, or waiting to try again.
    bool stopped() const { return m_held || waiting(); }
    bool waiting() const { return m_retryAt >= 0; }
    int deadInARow() const { return m_dead; }
    // Milliseconds until the next try while waiting.
    qint64 untilRetry() const;

    // Why a stalled title is dead.
    static QString stallReason();
    // The second status line for a title that cannot be played, and while the advance waits.
    static QString deadText(const QString &reason);
    static QString waitingText(int dead, const QString &reason, qint64 untilRetry);

private:
    void dead();
    void alive();

    const MediaPlayer &m_player;
    std::function<qint64()> m_now;
    int m_dead = 0;
    bool m_judged = true; // the title in the player counted, dead or alive
    bool m_held = false;
    qint64 m_retryAt = -1;
    // Since when the title has stood still while it should move (-1: it moves, or should not),
    // where it stands and how full its buffer was.
    qint64 m_stillSince = -1;
    qint64 m_stillAt = 0;
    int m_stillBuffer = 0;
};

} // namespace site
