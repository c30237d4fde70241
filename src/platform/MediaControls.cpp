#include "platform/MediaControls.h"

namespace site {

MediaControls::MediaControls() = default;

MediaControls::~MediaControls() = default;

void MediaControls::setTarget(MediaTarget *target)
{
    m_target = target;
    if (!m_tried && target) {
        // Published with the first player window: a client that opens none takes no bus name.
        m_tried = true;
        m_desktop = publishDesktopMediaControls(*this);
    }
    update();
}

void MediaControls::forget(MediaTarget *target)
{
    if (m_target != target) return;
    m_target = nullptr;
    update();
}

void MediaControls::update()
{
    if (m_desktop) m_desktop->update();
}

QString MediaControls::busName() const
{
    return m_desktop ? m_desktop->busName() : QString();
}

} // namespace site
