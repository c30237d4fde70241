#pragma once

#include <QString>
#include <memory>

namespace site {

// What the desktop's media keys and media panel drive: one player window.
class MediaTarget
{
public:
    enum class Status { Stopped, Playing, Paused };

    virtual ~MediaTarget() = default;
    virtual void mediaPlayPause() = 0;
    virtual void mediaPlay() = 0;
    virtual void mediaPause() = 0;
    virtual void mediaStop() = 0;
    virtual void mediaNext() = 0;
    virtual void mediaPrevious() = 0;
    virtual void mediaRaise() = 0;
    virtual Status mediaStatus() const = 0;
    virtual QString mediaTitle() const = 0;
    virtual QString mediaAddress() const = 0;
};

class MediaControls;

// The desktop's side of the media controls, where the system has one (MPRIS2 on Linux).
class DesktopMediaControls
{
public:
    virtual ~DesktopMediaControls() = default;
    // The target's state or title may have changed.
    virtual void update() = 0;
    // The bus name taken.
    virtual QString busName() const = 0;
};

// The desktop's side for these controls, published; nothing where the system has none or it
// cannot be published. Each system has its own.
std::unique_ptr<DesktopMediaControls> publishDesktopMediaControls(MediaControls &controls);

// The desktop's media controls for one player window: the player windows choose it (the one that
// played last, else the one used last). On Linux they are published on the session bus as
// org.mpris.MediaPlayer2.siteclient (MPRIS2) from the first target on, that is from the opening
// of the first player window; without a session bus nothing is published and nothing fails.
class MediaControls
{
public:
    static constexpr const char *kBusName = "org.mpris.MediaPlayer2.siteclient";

    MediaControls();
    ~MediaControls();
    MediaControls(const MediaControls &) = delete;
    MediaControls &operator=(const MediaControls &) = delete;

    void setTarget(MediaTarget *target);
    // A target going away; the controls then drive nothing until another is set.
    void forget(MediaTarget *target);
    MediaTarget *target() const { return m_target; }
    // The target's state or title may have changed: the desktop is told when they did.
    void update();
    // The bus name taken, or empty when nothing is published.
    QString busName() const;

private:
    MediaTarget *m_target = nullptr;
    std::unique_ptr<DesktopMediaControls> m_desktop;
    bool m_tried = false;
};

} // namespace site
