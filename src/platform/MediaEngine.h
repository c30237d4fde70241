#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

class QWidget;

namespace site {

// The play states the player windows act on.
enum class PlayState {
    Undefined = 0,
    Stopped = 1,
    Paused = 2,
    Playing = 3,
    Buffering = 6,
    Ended = 8,
    Transitioning = 9,
    Ready = 10,
};

// What the player's controls hear from the engine.
class MediaEvents
{
public:
    virtual ~MediaEvents() = default;
    virtual void durationChanged(qint64 ms) = 0;
    virtual void positionChanged(qint64 ms) = 0;
    // The playback state or the media status changed.
    virtual void stateChanged() = 0;
    // The title cannot be played: why, in a few words.
    virtual void failed(const QString &reason) = 0;
};

// One title at a time played into a video widget. It lives in a module of its own, loaded with
// the first title, so that start-up never maps Qt Multimedia.
class MediaBackend
{
public:
    virtual ~MediaBackend() = default;
    // The video, a child of the widget the backend was made for.
    virtual QWidget *video() = 0;
    // An http address or a local file path.
    virtual void setSource(const QString &address) = 0;
    virtual bool hasSource() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isStopped() const = 0;
    // stoppedByUser tells "stopped" from "loaded, never played".
    virtual PlayState playState(bool stoppedByUser) const = 0;
    virtual void setVolume(int percent) = 0;
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    // How full the buffer is, in percent: while it fills, a title that does not move yet is
    // still on its way.
    virtual int bufferProgress() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isSeekable() const = 0;
};

// What the module offers: backends made on demand. The caller owns the backend; the video
// it made in the parent widget goes with it.
class MediaEngine
{
public:
    virtual ~MediaEngine() = default;
    virtual std::unique_ptr<MediaBackend> createBackend(QWidget *parent, MediaEvents &events) = 0;
    // Gets ready ahead of the first title what it would otherwise wait for (the media
    // framework, its plugins), without holding the interface thread. Called at most once, when
    // the client has nothing else to do.
    virtual void prepare() {}
    // What prepare() began is done.
    virtual bool isPrepared() const { return true; }
};

// A new backend in parent. The first call loads the module. Throws Failure when it cannot load.
std::unique_ptr<MediaBackend> createMediaBackend(QWidget *parent, MediaEvents &events);

// True once the module is loaded (tests, benchmarks).
bool mediaModuleLoaded();

// True once the module is loaded and warmed for the first title (tests, benchmarks).
bool mediaEngineWarm();

// Loads the module, if it is not yet, and has it prepare for the first title, so that the
// title's own request is all that is left to wait for. A module that cannot load is left to
// the first title to report.
void warmMediaEngine();

} // namespace site

#define SITE_MEDIA_ENGINE_IID "site.MediaEngine/1.0"
Q_DECLARE_INTERFACE(site::MediaEngine, SITE_MEDIA_ENGINE_IID)
