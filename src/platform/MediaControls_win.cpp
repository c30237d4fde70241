#include "platform/MediaControls.h"

namespace site {

std::unique_ptr<DesktopMediaControls> publishDesktopMediaControls(MediaControls &)
{
    // Windows has no session bus; its System Media Transport Controls are not built yet.
    return nullptr;
}

} // namespace site
