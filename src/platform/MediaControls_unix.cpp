/*
 * Publishes the media controls on the session bus; a failed publish yields null, with nothing left
 * registered.
 */
#include "platform/MediaControls.h"

#include "platform/MprisService.h"

namespace site {

std::unique_ptr<DesktopMediaControls> publishDesktopMediaControls(MediaControls &controls)
{
    auto mpris = std::make_unique<MprisService>(controls);
    if (!mpris->publish()) return nullptr;
    return mpris;
}

} // namespace site
