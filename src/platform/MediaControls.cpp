#include "platform/MediaControls.h"

#include "platform/MprisService.h"

namespace site {

MediaControls::MediaControls() = default;

MediaControls::~MediaControls() = default;

void MediaControls::setTarget(MediaTarget *target)
{
    m_target = target;
    if (!m_tried && target) {
        // Published with the first player window: a client that opens none takes no bus name.
        m_tried = true;
        auto mpris = std::make_unique<MprisService>(*this);
        if (mpris->publish()) m_mpris = std::move(mpris);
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
    if (m_mpris) m_mpris->update();
}

QString MediaControls::busName() const
{
    return m_mpris ? m_mpris->busName() : QString();
}

} // namespace site
