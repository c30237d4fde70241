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

QtMediaPlayer::QtMediaPlayer(QWidget *parent) : QWidget(parent), m_screen(new QWidget(this))
{
    // A black screen until the first title: the video widget comes with the player.
    m_screen->setObjectName(QStringLiteral("screen"));
    m_screen->setMinimumSize(320, 180);
    m_screen->setStyleSheet(QStringLiteral("background: black"));

    m_playButton = controlButton(this, QStyle::SP_MediaPlay, QStringLiteral("playButton"),
                                 QStringLiteral("播放"));
    m_pauseButton = controlButton(this, QStyle::SP_MediaPause, QStringLiteral("pauseButton"),
                                  QStringLiteral("暂停"));
    m_stopButton = controlButton(this, QStyle::SP_MediaStop, QStringLiteral("stopButton"),
                                 QStringLiteral("停止"));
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
    layout->addWidget(m_screen, 1);
    layout->addLayout(bar);

    connect(m_playButton, &QToolButton::clicked, this, [this] { play(); });
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        if (m_audio) m_audio->setVolume(static_cast<float>(v) / 100.0f);
    });
    connect(m_pauseButton, &QToolButton::clicked, this, [this] { pause(); });
    connect(m_stopButton, &QToolButton::clicked, this, [this] { stop(); });
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        if (m_player) m_player->setPosition(m_position->value());
    });
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (m_player && action != QAbstractSlider::SliderMove)
            m_player->setPosition(m_position->sliderPosition());
    });

    setVolume(50);
    updateControls();
}

QMediaPlayer *QtMediaPlayer::mediaPlayer()
{
    // Made on first use: loading the media backend is the dearest part of opening a window.
    if (m_player) return m_player;
    m_video = new QVideoWidget(this);
    m_video->setMinimumSize(m_screen->minimumSize());
    delete layout()->replaceWidget(m_screen, m_video);
    m_screen->deleteLater();
    m_screen = m_video;
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_audio->setVolume(static_cast<float>(m_volume->value()) / 100.0f);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
        m_position->setRange(0, static_cast<int>(d));
        updatePosition(m_player->position());
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &QtMediaPlayer::updatePosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtMediaPlayer::updateControls);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::updateControls);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtMediaPlayer::onError);
    return m_player;
}

int QtMediaPlayer::volume() const
{
    return m_volume->value();
}

void QtMediaPlayer::setVolume(int percent)
{
    m_volume->setValue(percent);
}

void QtMediaPlayer::onError(QMediaPlayer::Error error, const QString &text)
{
    if (error == QMediaPlayer::NoError) return;
    QString reason;
    switch (error) {
    case QMediaPlayer::ResourceError:
        reason = QStringLiteral("找不到或打不开");
        break;
    case QMediaPlayer::FormatError:
        reason = QStringLiteral("不是能播放的格式");
        break;
    case QMediaPlayer::NetworkError:
        reason = QStringLiteral("网络错误");
        break;
    case QMediaPlayer::AccessDeniedError:
        reason = QStringLiteral("没有访问权限");
        break;
    default:
        reason = QStringLiteral("播放出错");
        break;
    }
    // The backend's own words, kept short: they name the cause (Not Found, no decoder...).
    const QString detail = text.simplified().left(60);
    if (!detail.isEmpty()) reason += QStringLiteral("（") + detail + QStringLiteral("）");
    reportError(reason);
}

void QtMediaPlayer::setUrl(const QString &url)
{
    clearError();
    m_url = url;
    m_stoppedByUser = false;
    mediaPlayer()->setSource(QUrl::fromUserInput(url, QString(), QUrl::AssumeLocalFile));
    m_player->play();
}

int QtMediaPlayer::playState() const
{
    // Nothing was ever put into the player: no state the timers act on.
    if (m_url.isEmpty() || !m_player) return PlayStateUndefined;
    // A title that failed can stay "playing" in Qt's eyes: it is stopped.
    if (!errorText().isEmpty()) return PlayStateStopped;
    return playStateFor(m_player->playbackState(), m_player->mediaStatus(), m_stoppedByUser);
}

void QtMediaPlayer::play()
{
    m_stoppedByUser = false;
    if (m_player) m_player->play();
}

void QtMediaPlayer::pause()
{
    if (m_player) m_player->pause();
}

void QtMediaPlayer::stop()
{
    m_stoppedByUser = true;
    if (m_player) m_player->stop();
}

void QtMediaPlayer::updateControls()
{
    const auto state = m_player ? m_player->playbackState() : QMediaPlayer::StoppedState;
    const bool hasMedia = m_player && !m_player->source().isEmpty();
    m_playButton->setEnabled(hasMedia && state != QMediaPlayer::PlayingState);
    m_pauseButton->setEnabled(state == QMediaPlayer::PlayingState);
    m_stopButton->setEnabled(state != QMediaPlayer::StoppedState);
    m_position->setEnabled(hasMedia && m_player->isSeekable());
}

void QtMediaPlayer::updatePosition(qint64 position)
{
    if (!m_seeking) m_position->setValue(static_cast<int>(position));
    m_time->setText(clock(position) + QStringLiteral(" / ") +
                    clock(m_player ? m_player->duration() : 0));
}

} // namespace site
