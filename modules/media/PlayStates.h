#pragma once

#include "platform/MediaEngine.h"

#include <QMediaPlayer>
#include <QString>

namespace site {

// The one place where Qt's player states become play states.
PlayState playStateFor(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status,
                       bool stoppedByUser);

// Why a title on a web server cannot be played, in the user's words: from the HTTP status when
// the server answered (0 when it did not: refused, no such host, timed out or cut off).
QString serverFailureReason(int httpStatus);

// Why a title the player opened cannot be played. remote: it came from a server that gave it
// out; missing: a local file that is not there.
QString playerFailureReason(QMediaPlayer::Error error, bool remote, bool missing);

} // namespace site
