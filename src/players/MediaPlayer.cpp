#include "players/MediaPlayer.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace site {

int playStateFor(QMediaPlayer::PlaybackState state, QMediaPlayer::MediaStatus status,
                 bool stoppedByUser)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return status == QMediaPlayer::StalledMedia ? PlayStateBuffering : PlayStatePlaying;
    case QMediaPlayer::PausedState:
        return PlayStatePaused;
    case QMediaPlayer::StoppedState:
        break;
    }
    switch (status) {
    case QMediaPlayer::EndOfMedia:
        return PlayStateEnded;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return PlayStateStopped;
    case QMediaPlayer::LoadingMedia:
        return PlayStateTransitioning;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
        // Qt cannot tell "loaded, never played" from "stopped": the flag does.
        return stoppedByUser ? PlayStateStopped : PlayStateReady;
    }
    return PlayStateStopped;
}

namespace {

QString clock(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QToolButton *controlButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &name,
                           const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(caption);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

QtMediaPlayer::QtMediaPlayer(QWidget *parent)
    : QWidget(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
      m_video(new QVideoWidget(this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    m_video->setMinimumSize(320, 180);
    m_video->setStyleSheet(QStringLiteral("background: black"));

    m_playButton = controlButton(this, QStyle::SP_MediaPlay, QStringLiteral("playButton"), QStringLiteral("播放"));
    m_pauseButton = controlButton(this, QStyle::SP_MediaPause, QStringLiteral("pauseButton"), QStringLiteral("暂停"));
    m_stopButton = controlButton(this, QStyle::SP_MediaStop, QStringLiteral("stopButton"), QStringLiteral("停止"));
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("positionSlider"));
    m_position->setAccessibleName(QStringLiteral("播放位置"));
    m_time = new QLabel(QStringLiteral("0:00 / 0:00"), this);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    auto *volumeIcon = new QLabel(this);
    volumeIcon->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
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
    layout->addWidget(m_video, 1);
    layout->addLayout(bar);

    connect(m_playButton, &QToolButton::clicked, this, [this] { play(); });
    connect(m_pauseButton, &QToolButton::clicked, this, [this] { pause(); });
    connect(m_stopButton, &QToolButton::clicked, this, [this] { stop(); });
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int v) { m_audio->setVolume(static_cast<float>(v) / 100.0f); });
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        m_player->setPosition(m_position->value());
    });
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            m_player->setPosition(m_position->sliderPosition());
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
        m_position->setRange(0, static_cast<int>(d));
        updatePosition(m_player->position());
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &QtMediaPlayer::updatePosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtMediaPlayer::updateControls);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::updateControls);

    setVolume(50);
    updateControls();
}

void QtMediaPlayer::setVolume(int percent)
{
    m_volume->setValue(percent);
    m_audio->setVolume(static_cast<float>(percent) / 100.0f);
}

void QtMediaPlayer::setUrl(const QString &url)
{
    m_url = url;
    m_stoppedByUser = false;
    m_player->setSource(QUrl::fromUserInput(url, QString(), QUrl::AssumeLocalFile));
    m_player->play();
}

int QtMediaPlayer::playState() const
{
    // Nothing was ever put into the player: no state the timers act on.
    if (m_url.isEmpty())
        return PlayStateUndefined;
    return playStateFor(m_player->playbackState(), m_player->mediaStatus(), m_stoppedByUser);
}

void QtMediaPlayer::play()
{
    m_stoppedByUser = false;
    m_player->play();
}

void QtMediaPlayer::pause()
{
    m_player->pause();
}

void QtMediaPlayer::stop()
{
    m_stoppedByUser = true;
    m_player->stop();
}

void QtMediaPlayer::updateControls()
{
    const auto state = m_player->playbackState();
    const bool hasMedia = !m_player->source().isEmpty();
    m_playButton->setEnabled(hasMedia && state != QMediaPlayer::PlayingState);
    m_pauseButton->setEnabled(state == QMediaPlayer::PlayingState);
    m_stopButton->setEnabled(state != QMediaPlayer::StoppedState);
    m_position->setEnabled(hasMedia && m_player->isSeekable());
}

void QtMediaPlayer::updatePosition(qint64 position)
{
    if (!m_seeking)
        m_position->setValue(static_cast<int>(position));
    m_time->setText(clock(position) + QStringLiteral(" / ") + clock(m_player->duration()));
}

} // namespace site
