#include "players/DeadEntryGuard.h"

#include "players/AutoAdvance.h"
#include "players/MediaPlayer.h"

#include <QElapsedTimer>
#include <algorithm>

namespace site {

namespace {

qint64 steadyNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QString seconds(qint64 ms)
{
    return QStringLiteral("%1 秒").arg((ms + 999) / 1000);
}

} // namespace

DeadEntryGuard::DeadEntryGuard(const MediaPlayer &player) : m_player(player), m_now(steadyNow) {}

bool DeadEntryGuard::mayAdvance()
{
    if (m_held) return false;
    if (!m_judged) {
        // A title counts as alive once it really played, or when it ended or stopped without
        // a failure; "playing" alone is not enough, as a failure may still be on its way.
        if (m_player.titlePlayed() ||
            (AutoAdvance::actsOn(m_player.playState()) && m_player.errorText().isEmpty()))
            alive();
    }
    // The try stays due until a title has gone into the player: a tick past the list's end
    // plays nothing.
    return m_retryAt < 0 || m_now() >= m_retryAt;
}

void DeadEntryGuard::played()
{
    m_judged = false;
    m_stillSince = -1;
    // The try that was due is under way: its title's failure sets the next wait.
    if (m_retryAt >= 0 && m_now() >= m_retryAt) m_retryAt = -1;
}

void DeadEntryGuard::failed()
{
    if (m_judged) return;
    if (m_player.titlePlayed())
        alive();
    else
        dead();
}

void DeadEntryGuard::refused()
{
    if (!m_judged) dead();
}

bool DeadEntryGuard::stalled()
{
    const PlayState state = m_player.playState();
    if (state != PlayState::Playing && state != PlayState::Buffering &&
        state != PlayState::Transitioning) {
        m_stillSince = -1;
        return false;
    }
    const qint64 at = m_player.position();
    const int buffer = m_player.bufferProgress();
    // A buffer that fills is progress too; one that empties is not, but the next fill is.
    if (m_stillSince < 0 || at != m_stillAt || buffer > m_stillBuffer) {
        m_stillSince = m_now();
        m_stillAt = at;
        m_stillBuffer = buffer;
        return false;
    }
    m_stillBuffer = buffer;
    if (m_now() - m_stillSince < kStallTime) return false;
    m_stillSince = -1;
    m_judged = false;
    dead();
    return true;
}

void DeadEntryGuard::dead()
{
    m_judged = true;
    if (++m_dead < kLimit) {
        m_retryAt = -1;
        return;
    }
    m_retryAt = m_now() + kRetryWait;
}

void DeadEntryGuard::alive()
{
    m_judged = true;
    m_dead = 0;
    m_retryAt = -1;
}

void DeadEntryGuard::reset()
{
    m_dead = 0;
    m_held = false;
    m_retryAt = -1;
}

qint64 DeadEntryGuard::untilRetry() const
{
    return waiting() ? std::max<qint64>(0, m_retryAt - m_now()) : 0;
}

QString DeadEntryGuard::stallReason()
{
    return QStringLiteral("播放没有进展");
}

QString DeadEntryGuard::deadText(const QString &reason)
{
    return QStringLiteral("无法播放：") + reason;
}

QString DeadEntryGuard::waitingText(int dead, const QString &reason, qint64 untilRetry)
{
    return QStringLiteral("已暂停自动播放：连续 %1 个标题无法播放（最后一个：%2），%3后试下一个")
        .arg(dead)
        .arg(reason, seconds(untilRetry));
}

} // namespace site
