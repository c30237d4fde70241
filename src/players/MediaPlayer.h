#pragma once

#include "platform/MediaEngine.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QSlider;
class QLabel;
class QToolButton;

namespace site {

class Dialogs;

// The embedded media player as the player windows use it.
class MediaPlayer
{
public:
    virtual ~MediaPlayer() = default;
    // Opens the address (an http address or a local file path) and starts playing it.
    virtual void setUrl(const QString &url) = 0;
    // The address last set.
    virtual QString url() const = 0;
    virtual PlayState playState() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // The widget to put in a window, if the player has one.
    virtual QWidget *widget() { return nullptr; }
    // Volume in percent, 0 to 100.
    virtual int volume() const = 0;
    virtual void setVolume(int percent) = 0;
    // Where the title stands, in milliseconds, and how full its buffer is, in percent.
    virtual qint64 position() const = 0;
    virtual int bufferProgress() const = 0;

    // Why the title last set cannot be played, in a few words; empty while nothing failed.
    QString errorText() const { return m_error; }
    // The title last set really played: its position moved on, or it played to its end.
    bool titlePlayed() const { return m_played; }
    // Told each time a title cannot be played.
    void setErrorHandler(std::function<void(const QString &)> handler)
    {
        m_onError = std::move(handler);
    }

protected:
    // Implementations clear the error with each new address and report each failure, and tell
    // when the title really plays.
    void clearError()
    {
        m_error.clear();
        m_played = false;
    }
    void reportError(const QString &reason)
    {
        m_error = reason;
        if (m_onError) m_onError(reason);
    }
    void reportPlayed() { m_played = true; }

private:
    QString m_error;
    bool m_played = false;
    std::function<void(const QString &)> m_onError;
};

// Qt Multimedia with its own controls: play, pause, stop, a position slider and volume. The
// controls are here; Qt Multimedia is in the media module, loaded with the first title.
class QtMediaPlayer : public QWidget, public MediaPlayer, private MediaEvents
{
    Q_OBJECT
public:
    // A media module that cannot be loaded is told through dialogs; without them setUrl throws
    // Failure.
    explicit QtMediaPlayer(Dialogs *dialogs = nullptr, QWidget *parent = nullptr);
    ~QtMediaPlayer() override;

    void setUrl(const QString &url) override;
    QString url() const override { return m_url; }
    PlayState playState() const override;
    void play() override;
    void pause() override;
    void stop() override;
    QWidget *widget() override { return this; }

    int volume() const override;
    void setVolume(int percent) override;
    qint64 position() const override;
    int bufferProgress() const override;

private:
    void makeBackend();
    void updateControls();
    void updatePosition(qint64 position);

    void durationChanged(qint64 ms) override;
    void positionChanged(qint64 ms) override;
    void stateChanged() override;
    void failed(const QString &reason) override { reportError(reason); }

    Dialogs *m_dialogs;
    std::unique_ptr<MediaBackend> m_backend;
    QWidget *m_screen;
    QToolButton *m_playButton;
    QToolButton *m_pauseButton;
    QToolButton *m_stopButton;
    QSlider *m_position;
    QSlider *m_volume;
    QLabel *m_time;
    QString m_url;
    bool m_stoppedByUser = false;
    bool m_seeking = false;
};

} // namespace site
