// The media player's engine on Qt Multimedia, built as a module that the client loads with its
// first title. Nothing else in the client links Qt Multimedia.
#include "PlayStates.h"
#include "players/MediaEngine.h"

#include <QAudioOutput>
#include <QDir>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

namespace site {

namespace {

class QtBackend : public MediaBackend
{
public:
    QtBackend(QWidget *parent, MediaEvents &events)
        : m_video(new QVideoWidget(parent)), m_player(new QMediaPlayer), m_audio(new QAudioOutput)
    {
        m_player->setAudioOutput(m_audio.get());
        m_player->setVideoOutput(m_video.data());
        QMediaPlayer *p = m_player.get();
        QObject::connect(p, &QMediaPlayer::durationChanged, p,
                         [&events](qint64 d) { events.durationChanged(d); });
        QObject::connect(p, &QMediaPlayer::positionChanged, p,
                         [&events](qint64 ms) { events.positionChanged(ms); });
        QObject::connect(p, &QMediaPlayer::playbackStateChanged, p,
                         [&events] { events.stateChanged(); });
        QObject::connect(p, &QMediaPlayer::mediaStatusChanged, p,
                         [&events] { events.stateChanged(); });
        QObject::connect(p, &QMediaPlayer::errorOccurred, p,
                         [&events](QMediaPlayer::Error error, const QString &text) {
                             if (error != QMediaPlayer::NoError)
                                 events.failed(failureReason(error, text));
                         });
    }
    ~QtBackend() override
    {
        // The controls are going: nothing more is told to them.
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        m_player.reset();
        delete m_video.data();
    }

    QWidget *video() override { return m_video; }
    void setSource(const QString &address) override
    {
        // A local path is taken as it stands: a trailing blank is part of a file name.
        if (QDir::isAbsolutePath(address))
            m_player->setSource(QUrl::fromLocalFile(address));
        else
            m_player->setSource(QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile));
    }
    bool hasSource() const override { return !m_player->source().isEmpty(); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    bool isPlaying() const override
    {
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    }
    bool isStopped() const override
    {
        return m_player->playbackState() == QMediaPlayer::StoppedState;
    }
    int playState(bool stoppedByUser) const override
    {
        return playStateFor(m_player->playbackState(), m_player->mediaStatus(), stoppedByUser);
    }
    void setVolume(int percent) override
    {
        m_audio->setVolume(static_cast<float>(percent) / 100.0f);
    }
    qint64 position() const override { return m_player->position(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    qint64 duration() const override { return m_player->duration(); }
    bool isSeekable() const override { return m_player->isSeekable(); }

private:
    QPointer<QVideoWidget> m_video;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
};

} // namespace

class MediaModule : public QObject, public MediaEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SITE_MEDIA_ENGINE_IID)
    Q_INTERFACES(site::MediaEngine)
public:
    MediaBackend *createBackend(QWidget *parent, MediaEvents &events) override
    {
        return new QtBackend(parent, events);
    }
};

} // namespace site

#include "MediaModule.moc"
