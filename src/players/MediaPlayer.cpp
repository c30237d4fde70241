/*
 * Runs a media widget whose controls exist from the start, while the backend that plays is made by
 * the first setUrl. Clicks and calls go down to the backend; its events come back through
 * durationChanged, positionChanged and stateChanged, which move the slider, refresh the buttons
 * and mark the title as played. Until there is a backend, the position and buffer progress read 0
 * and the volume slider alone holds the volume.
 */
#include "players/MediaPlayer.h"

#include "platform/Guard.h"
#include "players/MediaIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace site {

namespace {

// Whole seconds, the rest cut off: 125900 ms gives 125 s and "2:05". Minutes run on past 59, so
// 3725000 ms gives "62:05".
QString clock(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QToolButton *controlButton(QWidget *parent, MediaIcon icon, const QString &name,
                           const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(mediaIcon(icon));
    b->setText(caption);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

QtMediaPlayer::QtMediaPlayer(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_screen(new QWidget(this))
{
    // A black screen until the first title: the video widget comes with the player.
    m_screen->setObjectName(QStringLiteral("screen"));
    m_screen->setMinimumSize(320, 180);
    m_screen->setStyleSheet(QStringLiteral("background: black"));

    m_playButton =
        controlButton(this, MediaIcon::Play, QStringLiteral("playButton"), QStringLiteral("播放"));
    m_pauseButton = controlButton(this, MediaIcon::Pause, QStringLiteral("pauseButton"),
                                  QStringLiteral("暂停"));
    m_stopButton =
        controlButton(this, MediaIcon::Stop, QStringLiteral("stopButton"), QStringLiteral("停止"));
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("positionSlider"));
    m_position->setAccessibleName(QStringLiteral("播放位置"));
    m_time = new QLabel(QStringLiteral("0:00 / 0:00"), this);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    auto *volumeIcon = new QLabel(this);
    volumeIcon->setPixmap(mediaIcon(MediaIcon::Volume).pixmap(16, 16));
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    m_volume->setAccessibleName(QStringLiteral("音量"));
    m_volume->setRange(0, 100);
    m_volume->setMaximumWidth(100);
    volumeIcon->setBuddy(m_volume);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_playButton);
    bar->addWidget(m_pauseButton);
    bar->addWidget(m_stopButton);
    bar->addWidget(m_position, 1);
    bar->addWidget(m_time);
    bar->addWidget(volumeIcon);
    bar->addWidget(m_volume);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen, 1);
    layout->addLayout(bar);

    connect(m_playButton, &QToolButton::clicked, this, [this] { play(); });
    // Without a backend the value just waits in the slider; makeBackend passes it on.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        if (m_backend) m_backend->setVolume(v);
    });
    connect(m_pauseButton, &QToolButton::clicked, this, [this] { pause(); });
    connect(m_stopButton, &QToolButton::clicked, this, [this] { stop(); });
    // While the handle is held, updatePosition leaves the slider alone, so playback does not pull
    // it away from the user. The seek is made once, on release.
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        if (m_backend) m_backend->setPosition(m_position->value());
    });
    // Covers keys and clicks in the groove, which come without a press and release of the handle.
    // The signal is sent before value() changes, hence sliderPosition(). Drag moves are left to
    // the release above.
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (m_backend && action != QAbstractSlider::SliderMove)
            m_backend->setPosition(m_position->sliderPosition());
    });

    setVolume(50);
    // With no backend yet this disables the three buttons and the position slider.
    updateControls();
}

QtMediaPlayer::~QtMediaPlayer() = default;

void QtMediaPlayer::makeBackend()
{
    // Made on first use: loading Qt Multimedia and its backend is the dearest part of opening a
    // window, and the window is painted long before.
    m_backend = createMediaBackend(this, *this);
    QWidget *video = m_backend->video();
    video->setMinimumSize(m_screen->minimumSize());
    // replaceWidget hands back the old layout item, which is the caller's to delete. The old
    // screen widget is not part of that item and is disposed of separately.
    delete layout()->replaceWidget(m_screen, video);
    m_screen->deleteLater();
    m_screen = video;
    // Hands over the volume chosen before the backend existed, 50 if nobody changed it.
    m_backend->setVolume(m_volume->value());
}

void QtMediaPlayer::durationChanged(qint64 ms)
{
    // The slider counts milliseconds in an int, enough for about 24 days. A new range can clamp
    // the slider's value, so the position is put in again afterwards.
    m_position->setRange(0, static_cast<int>(ms));
    updatePosition(m_backend->position());
}

void QtMediaPlayer::positionChanged(qint64 ms)
{
    // Position 0 is no proof of playing, and neither is movement while an error is held.
    if (ms > 0 && errorText().isEmpty()) reportPlayed();
    updatePosition(ms);
}

void QtMediaPlayer::stateChanged()
{
    // A title that reaches its end counts as played even if no position above 0 was told before.
    if (m_backend && errorText().isEmpty() &&
        m_backend->playState(m_stoppedByUser) == PlayState::Ended)
        reportPlayed();
    updateControls();
}

int QtMediaPlayer::volume() const
{
    return m_volume->value();
}

void QtMediaPlayer::setVolume(int percent)
{
    m_volume->setValue(percent);
}

qint64 QtMediaPlayer::position() const
{
    return m_backend ? m_backend->position() : 0;
}

int QtMediaPlayer::bufferProgress() const
{
    return m_backend ? m_backend->bufferProgress() : 0;
}

void QtMediaPlayer::setUrl(const QString &url)
{
    // Clears the error and the played mark of the title before, so that neither is taken for the
    // new one's.
    clearError();
    if (!m_backend) {
        // A missing module is the installation's fault, not the title's: the user is told.
        if (m_dialogs)
            guarded(*m_dialogs, QStringLiteral("播放"), [this] { makeBackend(); });
        else
            makeBackend();
        // The backend could not be made: m_url stays as it was, and the next setUrl tries again.
        if (!m_backend) return;
    }
    // The address and the flag are set before the backend is touched, so an event raised during
    // setSource or play already sees the new title's state.
    m_url = url;
    m_stoppedByUser = false;
    m_backend->setSource(url);
    m_backend->play();
}

PlayState QtMediaPlayer::playState() const
{
    // Nothing was ever put into the player: no state the timers act on.
    if (m_url.isEmpty() || !m_backend) return PlayState::Undefined;
    // A title that failed can stay "playing" in Qt's eyes: it is stopped.
    if (!errorText().isEmpty()) return PlayState::Stopped;
    return m_backend->playState(m_stoppedByUser);
}

void QtMediaPlayer::play()
{
    m_stoppedByUser = false;
    if (m_backend) m_backend->play();
}

void QtMediaPlayer::pause()
{
    if (m_backend) m_backend->pause();
}

void QtMediaPlayer::stop()
{
    // Set before the backend stops, because stateChanged passes this flag to the backend's
    // playState and may be called during the stop.
    m_stoppedByUser = true;
    if (m_backend) m_backend->stop();
}

void QtMediaPlayer::updateControls()
{
    const bool playing = m_backend && m_backend->isPlaying();
    const bool hasMedia = m_backend && m_backend->hasSource();
    m_playButton->setEnabled(hasMedia && !playing);
    m_pauseButton->setEnabled(playing);
    m_stopButton->setEnabled(m_backend && !m_backend->isStopped());
    m_position->setEnabled(hasMedia && m_backend->isSeekable());
}

void QtMediaPlayer::updatePosition(qint64 position)
{
    // The time label below follows playback even while the slider is held.
    if (!m_seeking) m_position->setValue(static_cast<int>(position));
    m_time->setText(clock(position) + QStringLiteral(" / ") +
                    clock(m_backend ? m_backend->duration() : 0));
}

} // namespace site
