/*
 * Maps what Qt's player and a web server report to a play state and to the messages a user reads.
 * The functions keep no state and don't call each other, so callers supply what the reports lack,
 * such as whether the user stopped the title.
 */
#include "PlayStates.h"

namespace site {

PlayState playStateFor(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status,
                       bool stoppedByUser)
{
    // Playback state decides first: a paused title that stalls stays Paused, and the media status
    // picks the result alone only once playback is stopped.
    switch (state) {
    case QMediaPlayer::PlayingState:
        return status == QMediaPlayer::StalledMedia ? PlayState::Buffering : PlayState::Playing;
    case QMediaPlayer::PausedState:
        return PlayState::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    switch (status) {
    case QMediaPlayer::EndOfMedia:
        return PlayState::Ended;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return PlayState::Stopped;
    case QMediaPlayer::LoadingMedia:
        return PlayState::Transitioning;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
        // Qt cannot tell "loaded, never played" from "stopped": the flag does.
        return stoppedByUser ? PlayState::Stopped : PlayState::Ready;
    }
    // Reached only by a status value that no case above names.
    return PlayState::Stopped;
}

QString serverFailureReason(int httpStatus)
{
    if (httpStatus == 404 || httpStatus == 410)
        return QStringLiteral("服务器上没有这个文件（%1）").arg(httpStatus);
    if (httpStatus == 401 || httpStatus == 403)
        return QStringLiteral("服务器不让读这个文件（%1）").arg(httpStatus);
    // Must follow the specific codes, which are also above 300: 503 ends here, while 0 falls
    // through.
    if (httpStatus >= 300) return QStringLiteral("服务器没有给出这个文件（%1）").arg(httpStatus);
    // No answer at all.
    return QStringLiteral("连不上服务器");
}

QString playerFailureReason(QMediaPlayer::Error error, bool remote, bool missing)
{
    switch (error) {
    case QMediaPlayer::NetworkError:
        return QStringLiteral("连不上服务器");
    case QMediaPlayer::AccessDeniedError:
        return QStringLiteral("没有读这个文件的权限");
    case QMediaPlayer::ResourceError:
        // For a remote title, missing is ignored.
        if (!remote && missing) return QStringLiteral("找不到这个文件");
        return QStringLiteral("不是媒体文件");
    case QMediaPlayer::FormatError:
        return QStringLiteral("不是媒体文件");
    default:
        return QStringLiteral("播放出错");
    }
}

} // namespace site
