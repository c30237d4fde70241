// The media player's engine on Qt Multimedia, built as a module that the client loads with its
// first title. Nothing else in the client links Qt Multimedia.
#include "PlayStates.h"
#include "platform/MediaEngine.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QVideoWidget>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace site {

namespace {

// How long a server may take to answer before it counts as unreachable.
constexpr int kAnswerTimeoutMs = 15000;

class QtBackend : public MediaBackend
{
public:
    QtBackend(QWidget *parent, MediaEvents &events)
        : m_events(events), m_video(new QVideoWidget(parent)), m_player(new QMediaPlayer),
          m_audio(new QAudioOutput)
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
        QObject::connect(
            p, &QMediaPlayer::errorOccurred, p, [this](QMediaPlayer::Error error, const QString &) {
                if (error == QMediaPlayer::NoError) return;
                const QUrl source = m_player->source();
                const bool missing =
                    source.isLocalFile() && !QFileInfo::exists(source.toLocalFile());
                m_events.failed(playerFailureReason(error, !source.isLocalFile(), missing));
            });
    }
    ~QtBackend() override
    {
        dropAsk();
        // The controls are going: nothing more is told to them.
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        m_player.reset();
        delete m_video.data();
    }

    QWidget *video() override { return m_video; }
    void setSource(const QString &address) override
    {
        dropAsk();
        // A local path is taken as it stands: a trailing blank is part of a file name.
        const QUrl url = QDir::isAbsolutePath(address)
                             ? QUrl::fromLocalFile(address)
                             : QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            m_player->setSource(url);
            return;
        }
        // Opening an address the server does not answer for holds the interface thread for
        // about a second inside the player: the server is asked first, without waiting, and
        // the player gets only what the server gives out.
        m_player->stop();
        m_player->setSource(QUrl());
        m_asked = url;
        m_playWhenAnswered = false;
        if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(kAnswerTimeoutMs);
        QNetworkReply *reply = m_network->get(request);
        m_ask = reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [this, reply] { answered(reply); });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [this, reply] { answered(reply); });
        m_events.stateChanged();
    }
    bool hasSource() const override { return m_ask || !m_player->source().isEmpty(); }
    void play() override
    {
        if (m_ask)
            m_playWhenAnswered = true;
        else
            m_player->play();
    }
    void pause() override
    {
        if (m_ask)
            m_playWhenAnswered = false;
        else
            m_player->pause();
    }
    void stop() override
    {
        if (dropAsk()) m_events.stateChanged();
        m_player->stop();
    }
    bool isPlaying() const override
    {
        return !m_ask && m_player->playbackState() == QMediaPlayer::PlayingState;
    }
    bool isStopped() const override
    {
        return !m_ask && m_player->playbackState() == QMediaPlayer::StoppedState;
    }
    PlayState playState(bool stoppedByUser) const override
    {
        // Still waiting for the server: on the way, neither playing nor failed.
        if (m_ask) return PlayState::Transitioning;
        return playStateFor(m_player->playbackState(), m_player->mediaStatus(), stoppedByUser);
    }
    void setVolume(int percent) override
    {
        m_audio->setVolume(static_cast<float>(percent) / 100.0f);
    }
    qint64 position() const override { return m_player->position(); }
    int bufferProgress() const override
    {
        return static_cast<int>(m_player->bufferProgress() * 100.0f);
    }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    qint64 duration() const override { return m_player->duration(); }
    bool isSeekable() const override { return m_player->isSeekable(); }

private:
    // The server's answer to the question about the title: its headers, or a failure.
    void answered(QNetworkReply *reply)
    {
        if (reply != m_ask) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Headers of a redirect, or none yet: the final answer is still to come.
        if (!reply->isFinished() && (status == 0 || (status >= 300 && status < 400))) return;
        const QNetworkReply::NetworkError error = reply->error();
        dropAsk();
        if (status >= 200 && status < 300) {
            m_player->setSource(m_asked);
            if (m_playWhenAnswered) m_player->play();
            return;
        }
        m_events.failed(serverFailureReason(status, error));
        m_events.stateChanged();
    }
    // Drops the question still open, if any; true when there was one.
    bool dropAsk()
    {
        QNetworkReply *reply = m_ask.data();
        m_ask.clear();
        if (!reply) return false;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        // Only the headers were wanted: the body is not read.
        reply->abort();
        reply->deleteLater();
        return true;
    }

    MediaEvents &m_events;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_ask;
    QUrl m_asked;
    bool m_playWhenAnswered = false;
    QPointer<QVideoWidget> m_video;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
};

// The media framework's plugins that a title over http goes through, loaded ahead so that the
// first title does not wait for them. Qt Multimedia's GStreamer backend links the framework;
// this module reaches it by its library name, so that it builds without the framework's headers.
void loadFrameworkPlugins()
{
#ifdef Q_OS_UNIX
    void *gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!gst) return;
    using Init = void (*)(int *, char ***);
    using LoadByName = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto init = reinterpret_cast<Init>(dlsym(gst, "gst_init"));
    const auto load = reinterpret_cast<LoadByName>(dlsym(gst, "gst_plugin_load_by_name"));
    const auto unref = reinterpret_cast<Unref>(dlsym(gst, "gst_object_unref"));
    if (init && load && unref) {
        // Reads the plugin registry (or builds it, the first time on a machine).
        init(nullptr, nullptr);
        // Source, type finding, the decoding bin, the container, the decoders, conversion and
        // the outputs; a plugin this machine lacks is skipped.
        for (const char *name :
             {"coreelements", "typefindfunctions", "playback", "soup", "isomp4", "libav",
              "videoconvertscale", "videoconvert", "videoscale", "audioconvert", "audioresample",
              "volume", "autodetect", "pulseaudio", "alsa", "app"}) {
            if (QThread::currentThread()->isInterruptionRequested()) break;
            if (void *plugin = load(name)) unref(plugin);
        }
    }
    // Never closed: the backend uses the same library.
#endif
}

} // namespace

class MediaModule : public QObject, public MediaEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SITE_MEDIA_ENGINE_IID)
    Q_INTERFACES(site::MediaEngine)
public:
    std::unique_ptr<MediaBackend> createBackend(QWidget *parent, MediaEvents &events) override
    {
        return std::make_unique<QtBackend>(parent, events);
    }

    void prepare() override
    {
        // The framework and its plugins load on a thread of the lowest priority, so the
        // interface never waits for them; then a player made and dropped here starts Qt
        // Multimedia's backend, which the first title's player would otherwise start.
        QThread *loader = QThread::create(loadFrameworkPlugins);
        loader->setObjectName(QStringLiteral("media warm-up"));
        QObject::connect(loader, &QThread::finished, this, [loader] {
            loader->deleteLater();
            QMediaPlayer player;
            QAudioOutput audio;
            player.setAudioOutput(&audio);
        });
        // A client that ends first does not leave the thread loading.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, loader, [loader] {
            loader->requestInterruption();
            loader->wait();
        });
        loader->start(QThread::IdlePriority);
    }
};

} // namespace site

#include "MediaModule.moc"
