#include "platform/MediaControls.h"

#ifndef Q_OS_WIN
#include "platform/MprisService.h"
#endif

namespace site {

#ifdef Q_OS_WIN
// Windows has no session bus: no MPRIS service is ever made there.
class MprisService
{
public:
    void update() {}
    QString busName() const { return {}; }
};
#endif

MediaControls::MediaControls() = default;

MediaControls::~MediaControls() = default;

void MediaControls::setTarget(MediaTarget *target)
{
    m_target = target;
    if (!m_tried && target) {
        // Published with the first player window: a client that opens none takes no bus name.
        m_tried = true;
#ifndef Q_OS_WIN
        auto mpris = std::make_unique<MprisService>(*this);
        if (mpris->publish()) m_mpris = std::move(mpris);
#endif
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
