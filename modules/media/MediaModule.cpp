// The media player's engine on Qt Multimedia, built as a module that the client loads with its
// first title. Nothing else in the client links Qt Multimedia.
//
// Each backend is two halves. The interface half (QtBackend) holds the video widget and what
// the player last said, answers every question from that at once, and posts what the user wants
// to the player half (Engine), which owns the Qt Multimedia player on the media thread and
// posts back what the player says. Every title gets a number: news of an older title is dropped.
#include "MediaThread.h"
#include "PlayStates.h"
#include "platform/MediaEngine.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace site {

namespace {

// How long a server may take to answer before it counts as unreachable.
constexpr int kAnswerTimeoutMs = 15000;

// What the player said, as of the title and the command it had taken last.
struct Report
{
    int title = 0;
    int command = 0;
    QMediaPlayer::PlaybackState state = QMediaPlayer::StoppedState;
    QMediaPlayer::MediaStatus status = QMediaPlayer::NoMedia;
    qint64 position = 0;
    qint64 duration = 0;
    bool seekable = false;
    int bufferProgress = 0; // percent
    // Why the title cannot be played, when that is the news.
    QString failure;
};

class QtBackend;
class Engine;

// What the two halves share. The engine is touched on the media thread only; the receiver is
// the interface half's, and is cleared (under the lock) before that half goes.
struct Link
{
    Engine *engine = nullptr;
    QMutex lock;
    QObject *receiver = nullptr;
    QtBackend *backend = nullptr;
};

// The player half, on the media thread.
class Engine : public QObject
{
public:
    Engine(std::shared_ptr<Link> link, QObject *home) : QObject(home), m_link(std::move(link))
    {
        m_link->engine = this;
    }
    ~Engine() override
    {
        m_link->engine = nullptr;
        // The pipeline goes first, while the video sink it draws into is still there.
        delete m_player;
        delete m_audio;
    }

    void setSink(QVideoSink *sink)
    {
        m_sink = sink;
        if (m_player) m_player->setVideoOutput(sink);
    }
    void open(int title, int command, const QUrl &url, bool play)
    {
        m_title = title;
        m_command = command;
        if (!m_player) {
            if (url.isEmpty()) return send();
            makePlayer();
        }
        m_player->setSource(url);
        if (play && !url.isEmpty()) m_player->play();
        send();
        trimAllocator();
    }
    enum class Command { Play, Pause, Stop, Seek };
    void run(int command, Command what, qint64 ms)
    {
        m_command = command;
        if (m_player) {
            switch (what) {
            case Command::Play:
                m_player->play();
                break;
            case Command::Pause:
                m_player->pause();
                break;
            case Command::Stop:
                m_player->stop();
                break;
            case Command::Seek:
                m_player->setPosition(ms);
                break;
            }
        }
        send();
    }
    void setVolume(float volume)
    {
        m_volume = volume;
        if (m_audio) m_audio->setVolume(volume);
    }

private:
    void makePlayer()
    {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_audio->setVolume(m_volume);
        m_player->setAudioOutput(m_audio);
        if (m_sink) m_player->setVideoOutput(m_sink);
        QMediaPlayer *p = m_player;
        const auto news = [this] { send(); };
        connect(p, &QMediaPlayer::durationChanged, this, news);
        connect(p, &QMediaPlayer::positionChanged, this, news);
        connect(p, &QMediaPlayer::playbackStateChanged, this, news);
        connect(p, &QMediaPlayer::mediaStatusChanged, this, news);
        connect(p, &QMediaPlayer::seekableChanged, this, news);
        connect(p, &QMediaPlayer::bufferProgressChanged, this, news);
        connect(p, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString &) {
                    // Qt tells a failure again as the pipeline goes down: once a title is enough.
                    if (error == QMediaPlayer::NoError || m_failed == m_title) return;
                    m_failed = m_title;
                    const QUrl source = m_player->source();
                    const bool missing =
                        source.isLocalFile() && !QFileInfo::exists(source.toLocalFile());
                    send(playerFailureReason(error, !source.isLocalFile(), missing));
                });
    }
    void send(const QString &failure = QString());
    // Each pipeline's buffers are freed into glibc's arenas, which keep them: without giving
    // them back the resident size climbs title after title though the heap in use stays level.
    // Done here, on the media thread, at the start of the next title.
    static void trimAllocator()
    {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }

    std::shared_ptr<Link> m_link;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink *m_sink = nullptr;
    float m_volume = 1.0f;
    int m_title = 0;
    int m_command = 0;
    // The last title whose failure was told.
    int m_failed = 0;
};

// Where the video goes: black until the video widget is there. A screen that goes before its
// backend hands the video widget back first.
class VideoScreen : public QWidget
{
public:
    explicit VideoScreen(QWidget *parent) : QWidget(parent)
    {
        setStyleSheet(QStringLiteral("background: black"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~VideoScreen() override
    {
        if (gone) gone();
    }
    std::function<void()> gone;
};

// The interface half.
class QtBackend : public MediaBackend
{
public:
    QtBackend(QWidget *parent, MediaEvents &events)
        : m_events(events), m_thread(MediaThread::instance()), m_link(std::make_shared<Link>()),
          m_receiver(new QObject), m_screen(new VideoScreen(parent))
    {
        m_link->receiver = m_receiver.get();
        m_link->backend = this;
        // Qt Multimedia's backend is started on the media thread, never here; the video widget
        // comes once it has been.
        m_thread.warmUp();
        m_thread.post([link = m_link, home = m_thread.home()] { new Engine(link, home); });
        m_screen->gone = [this] { dropVideo(); };
        QObject::connect(&m_thread, &MediaThread::ready, m_receiver.get(), [this] { makeVideo(); });
        makeVideo();
    }
    ~QtBackend() override
    {
        dropAsk();
        {
            QMutexLocker locked(&m_link->lock);
            m_link->receiver = nullptr;
        }
        m_receiver.reset();
        if (m_screen) m_screen->gone = nullptr;
        dropVideo();
        if (MediaThread *thread = MediaThread::running())
            thread->post([link = m_link] { delete link->engine; });
    }

    QWidget *video() override { return m_screen; }
    void setSource(const QString &address) override
    {
        dropAsk();
        // A local path is taken as it stands: a trailing blank is part of a file name.
        const QUrl url = QDir::isAbsolutePath(address)
                             ? QUrl::fromLocalFile(address)
                             : QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            open(url, false);
            return;
        }
        // The server is asked first, without waiting: the player gets only what the server
        // gives out, and a failure is told in the server's terms. Meanwhile the old title stops.
        open(QUrl(), false);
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
    bool hasSource() const override { return m_ask || m_hasSource; }
    void play() override
    {
        if (m_ask) {
            m_playWhenAnswered = true;
            return;
        }
        if (!m_hasSource) return;
        command(Engine::Command::Play, QMediaPlayer::PlayingState);
    }
    void pause() override
    {
        if (m_ask) {
            m_playWhenAnswered = false;
            return;
        }
        if (!m_hasSource) return;
        command(Engine::Command::Pause, QMediaPlayer::PausedState);
    }
    void stop() override
    {
        if (dropAsk()) m_events.stateChanged();
        if (!m_hasSource) return;
        command(Engine::Command::Stop, QMediaPlayer::StoppedState);
    }
    bool isPlaying() const override
    {
        return !m_ask && m_shown.state == QMediaPlayer::PlayingState;
    }
    bool isStopped() const override
    {
        return !m_ask && m_shown.state == QMediaPlayer::StoppedState;
    }
    PlayState playState(bool stoppedByUser) const override
    {
        // Still waiting for the server: on the way, neither playing nor failed.
        if (m_ask) return PlayState::Transitioning;
        return playStateFor(m_shown.state, m_shown.status, stoppedByUser);
    }
    void setVolume(int percent) override
    {
        m_thread.post([link = m_link, volume = static_cast<float>(percent) / 100.0f] {
            if (link->engine) link->engine->setVolume(volume);
        });
    }
    qint64 position() const override { return m_shown.position; }
    void setPosition(qint64 ms) override
    {
        if (!m_hasSource) return;
        const int command = ++m_command;
        m_thread.post([link = m_link, command, ms] {
            if (link->engine) link->engine->run(command, Engine::Command::Seek, ms);
        });
        show(ms, m_shown.duration);
    }
    qint64 duration() const override { return m_shown.duration; }
    bool isSeekable() const override { return m_shown.seekable; }

    // What the player said, on the interface thread.
    void heard(const Report &report)
    {
        if (report.title != m_title) return;
        m_shown.seekable = report.seekable;
        m_shown.bufferProgress = report.bufferProgress;
        if (!report.failure.isEmpty()) m_events.failed(report.failure);
        // Until the player has taken the last command, its state is older than what is shown.
        if (report.command != m_command) {
            if (!report.failure.isEmpty()) m_events.stateChanged();
            return;
        }
        const bool changed = report.state != m_shown.state || report.status != m_shown.status;
        m_shown.state = report.state;
        m_shown.status = report.status;
        show(report.position, report.duration);
        if (changed || !report.failure.isEmpty()) m_events.stateChanged();
    }
    int bufferProgress() const override { return m_shown.bufferProgress; }

private:
    // A new title: shown as Qt shows one it was given, while the media thread opens it.
    void open(const QUrl &url, bool play)
    {
        const int title = ++m_title;
        const int command = ++m_command;
        m_hasSource = !url.isEmpty();
        if (m_hasSource) m_thread.titleWaiting();
        m_shown.seekable = false;
        m_shown.status = m_hasSource ? QMediaPlayer::LoadingMedia : QMediaPlayer::NoMedia;
        m_shown.state =
            play && m_hasSource ? QMediaPlayer::PlayingState : QMediaPlayer::StoppedState;
        m_thread.post([link = m_link, title, command, url, play] {
            if (link->engine) link->engine->open(title, command, url, play);
        });
        show(0, 0);
        m_events.stateChanged();
    }
    // Play, pause or stop: the state Qt gives at once, and the command on its way.
    void command(Engine::Command what, QMediaPlayer::PlaybackState state)
    {
        const int command = ++m_command;
        m_thread.post([link = m_link, command, what] {
            if (link->engine) link->engine->run(command, what, 0);
        });
        const bool changed = state != m_shown.state;
        // Qt's stop leaves a title it was playing or opening loaded, at its start.
        if (what == Engine::Command::Stop && changed && m_shown.status != QMediaPlayer::NoMedia &&
            m_shown.status != QMediaPlayer::InvalidMedia)
            m_shown.status = QMediaPlayer::LoadedMedia;
        m_shown.state = state;
        if (what == Engine::Command::Stop) show(0, m_shown.duration);
        if (changed) m_events.stateChanged();
    }
    void show(qint64 position, qint64 duration)
    {
        if (duration != m_shown.duration) {
            m_shown.duration = duration;
            m_events.durationChanged(duration);
        }
        if (position != m_shown.position) {
            m_shown.position = position;
            m_events.positionChanged(position);
        }
    }
    void makeVideo()
    {
        if (m_video || !m_screen || !m_thread.isReady()) return;
        m_video = new QVideoWidget(m_screen);
        m_screen->layout()->addWidget(m_video);
        m_thread.post([link = m_link, sink = m_video->videoSink()] {
            if (link->engine) link->engine->setSink(sink);
        });
    }
    // The video widget leaves its screen, and goes once the player no longer draws into it.
    void dropVideo()
    {
        QVideoWidget *video = std::exchange(m_video, nullptr);
        if (!video) return;
        video->setParent(nullptr);
        if (MediaThread *thread = MediaThread::running()) {
            thread->post([link = m_link] {
                if (link->engine) link->engine->setSink(nullptr);
            });
            thread->deleteAfterQueue(video);
        } else {
            delete video;
        }
    }

    // The server's answer to the question about the title: its headers, or a failure.
    void answered(QNetworkReply *reply)
    {
        if (reply != m_ask) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Headers of a redirect, or none yet: the final answer is still to come.
        if (!reply->isFinished() && (status == 0 || (status >= 300 && status < 400))) return;
        dropAsk();
        if (status >= 200 && status < 300) {
            open(m_asked, m_playWhenAnswered);
            return;
        }
        m_events.failed(serverFailureReason(status));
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
    MediaThread &m_thread;
    std::shared_ptr<Link> m_link;
    std::unique_ptr<QObject> m_receiver;
    QPointer<VideoScreen> m_screen;
    QVideoWidget *m_video = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_ask;
    QUrl m_asked;
    bool m_playWhenAnswered = false;
    bool m_hasSource = false;
    int m_title = 0;
    int m_command = 0;
    Report m_shown;
};

void Engine::send(const QString &failure)
{
    Report report;
    report.title = m_title;
    report.command = m_command;
    if (m_player) {
        report.state = m_player->playbackState();
        report.status = m_player->mediaStatus();
        report.position = m_player->position();
        report.duration = m_player->duration();
        report.seekable = m_player->isSeekable();
        report.bufferProgress = static_cast<int>(m_player->bufferProgress() * 100.0f);
    }
    report.failure = failure;
    QMutexLocker locked(&m_link->lock);
    if (!m_link->receiver) return;
    QMetaObject::invokeMethod(
        m_link->receiver, [backend = m_link->backend, report] { backend->heard(report); },
        Qt::QueuedConnection);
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

    void prepare() override { MediaThread::instance().warmUp(); }
    bool isPrepared() const override
    {
        const MediaThread *thread = MediaThread::running();
        return thread && thread->isReady();
    }
};

} // namespace site

#include "MediaModule.moc"
