#include "PlayStates.h"

namespace site {

int playStateFor(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status,
                 bool stoppedByUser)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return status == QMediaPlayer::StalledMedia ? PlayStateBuffering : PlayStatePlaying;
    case QMediaPlayer::PausedState:
        return PlayStatePaused;
    case QMediaPlayer::StoppedState:
        break;
    }
    switch (status) {
    case QMediaPlayer::EndOfMedia:
        return PlayStateEnded;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return PlayStateStopped;
    case QMediaPlayer::LoadingMedia:
        return PlayStateTransitioning;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
        // Qt cannot tell "loaded, never played" from "stopped": the flag does.
        return stoppedByUser ? PlayStateStopped : PlayStateReady;
    }
    return PlayStateStopped;
}

QString failureReason(QMediaPlayer::Error error, const QString &text)
{
    QString reason;
    switch (error) {
    case QMediaPlayer::ResourceError:
        reason = QStringLiteral("找不到或打不开");
        break;
    case QMediaPlayer::FormatError:
        reason = QStringLiteral("不是能播放的格式");
        break;
    case QMediaPlayer::NetworkError:
        reason = QStringLiteral("网络错误");
        break;
    case QMediaPlayer::AccessDeniedError:
        reason = QStringLiteral("没有访问权限");
        break;
    default:
        reason = QStringLiteral("播放出错");
        break;
    }
    // The backend's own words, kept short: they name the cause (Not Found, no decoder...).
    const QString detail = text.simplified().left(60);
    if (!detail.isEmpty()) reason += QStringLiteral("（") + detail + QStringLiteral("）");
    return reason;
}

} // namespace site
