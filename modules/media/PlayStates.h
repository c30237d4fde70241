#pragma once

#include "players/MediaPlayer.h"

#include <QMediaPlayer>

namespace site {

// The one place where Qt's player states become play states.
int playStateFor(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status,
                 bool stoppedByUser);

// Why a title cannot be played, in a few words with the backend's own.
QString failureReason(QMediaPlayer::Error error, const QString &text);

} // namespace site
