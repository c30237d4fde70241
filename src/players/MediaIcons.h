#pragma once

#include <QIcon>

namespace site {

// The player's control icons, drawn rather than read from image files: looking up the style's
// icon files makes Qt load every image-format plugin to learn the files' format, a cost paid
// before the first window appears. Drawn in the palette's button-text colour at any size.
enum class MediaIcon { Play, Pause, Stop, Volume };

QIcon mediaIcon(MediaIcon kind);

} // namespace site
