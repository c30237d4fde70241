#include "players/DeadEntryGuard.h"

#include "players/AutoAdvance.h"
#include "players/MediaPlayer.h"

namespace site {

bool DeadEntryGuard::mayAdvance()
{
    if (m_stopped) return false;
    const int state = m_player.playState();
    if (state == PlayStatePlaying) {
        m_dead = 0;
        return true;
    }
    // Count once per title, when the advance would move on from it.
    if (m_counted || !AutoAdvance::actsOn(state)) return true;
    m_counted = true;
    if (m_player.errorText().isEmpty()) {
        m_dead = 0;
        return true;
    }
    if (++m_dead < kLimit) return true;
    m_stopped = true;
    return false;
}

void DeadEntryGuard::reset()
{
    m_dead = 0;
    m_stopped = false;
}

QString DeadEntryGuard::deadText(const QString &reason)
{
    return QStringLiteral("无法播放：") + reason;
}

QString DeadEntryGuard::stoppedText(const QString &reason)
{
    return QStringLiteral("已停止自动播放：连续 %1 个标题无法播放（最后一个：%2）")
        .arg(kLimit)
        .arg(reason);
}

} // namespace site
