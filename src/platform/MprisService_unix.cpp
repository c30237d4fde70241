/*
 * Puts the client's media target on the session bus and defers what the bus asks of it. A control
 * slot of MprisRoot or MprisPlayer only calls request(), which queues the kind of request and
 * posts carryOut() to the event loop; carryOut() drives the target and ends with update(). Reads
 * of status and metadata are answered directly from the target of that moment. publish() has to
 * succeed before update() sends anything, since an empty m_busName stands for an unpublished
 * service.
 */
#include "platform/MprisService.h"

#include "platform/MediaControls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <utility>

namespace site {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Only a bus the session names: asking libdbus for "the" session bus without one may start a
// bus daemon of its own.
bool hasSessionBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           QDBusConnection::sessionBus().isConnected();
}

} // namespace

MprisService::MprisService(MediaControls &controls) : m_controls(controls)
{
    // The adaptors are children, deleted with the service, and registerObject() exports those it
    // finds there, so they are made before publish().
    new MprisRoot(this);
    new MprisPlayer(this);
}

MprisService::~MprisService()
{
    if (m_busName.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kPath);
    bus.unregisterService(m_busName);
}

bool MprisService::publish()
{
    if (!hasSessionBus()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kPath, this)) return false;
    // A second client on the same desktop takes a name of its own, as MPRIS2 asks.
    const QString name = QString::fromLatin1(MediaControls::kBusName);
    for (const QString &candidate :
         {name, name + QStringLiteral(".instance") +
                    QString::number(QCoreApplication::applicationPid())}) {
        if (bus.registerService(candidate)) {
            m_busName = candidate;
            return true;
        }
    }
    // Neither name was granted: the object is taken back here, because the destructor skips its
    // clean-up while m_busName is empty.
    bus.unregisterObject(kPath);
    return false;
}

QString MprisService::playbackStatus() const
{
    const MediaTarget *t = m_controls.target();
    switch (t ? t->mediaStatus() : MediaTarget::Status::Stopped) {
    case MediaTarget::Status::Playing:
        return QStringLiteral("Playing");
    case MediaTarget::Status::Paused:
        return QStringLiteral("Paused");
    case MediaTarget::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    const MediaTarget *t = m_controls.target();
    // An empty map stands for no track; update() sends it too, which clears a track announced
    // earlier.
    if (!t || t->mediaAddress().isEmpty()) return {};
    // One track at a time: its id changes with the address.
    const QString id = QStringLiteral("/org/mpris/MediaPlayer2/Track/") +
                       QString::number(qHash(t->mediaAddress()));
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(id))},
        {QStringLiteral("xesam:title"), t->mediaTitle()},
        {QStringLiteral("xesam:url"), t->mediaAddress()},
    };
}

void MprisService::update()
{
    if (m_busName.isEmpty()) return;
    QVariantMap changed;
    const QString status = playbackStatus();
    if (status != m_sentStatus) changed.insert(QStringLiteral("PlaybackStatus"), status);
    const QVariantMap meta = metadata();
    if (meta != m_sentMetadata) changed.insert(QStringLiteral("Metadata"), meta);
    if (changed.isEmpty()) return;
    m_sentStatus = status;
    m_sentMetadata = meta;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::request(Request request)
{
    // Next, Next, Pause, Next within one turn leaves Next, Pause in the queue; two waiting
    // PlayPause calls reach the target as one.
    if (m_pending.contains(request)) return;
    m_pending.append(request);
    if (m_scheduled) return;
    m_scheduled = true;
    // The queued call runs from the event loop, after the bus slot has returned, so a slow target
    // does not hold up the reply.
    QMetaObject::invokeMethod(this, &MprisService::carryOut, Qt::QueuedConnection);
}

void MprisService::carryOut()
{
    // Cleared before the requests run: one may spin an event loop in which request() is called
    // again, and with the flag still set that new request would get no turn.
    m_scheduled = false;
    // Requests that come while these run wait for a turn of their own.
    const QList<Request> requests = std::exchange(m_pending, {});
    for (const Request r : requests) {
        // Asked for anew each time, since an earlier request may have changed or removed the
        // target.
        MediaTarget *t = m_controls.target();
        // Leaves the loop: the remaining requests are dropped, but update() still runs and finds
        // the status Stopped.
        if (!t) break;
        switch (r) {
        case Request::Next:
            t->mediaNext();
            break;
        case Request::Previous:
            t->mediaPrevious();
            break;
        case Request::Pause:
            t->mediaPause();
            break;
        case Request::PlayPause:
            t->mediaPlayPause();
            break;
        case Request::Stop:
            t->mediaStop();
            break;
        case Request::Play:
            t->mediaPlay();
            break;
        case Request::Raise:
            t->mediaRaise();
            break;
        }
    }
    // At most one signal for the whole batch: if Pause and Play leave the status at Playing as
    // before, none is sent for it.
    update();
}

MprisRoot::MprisRoot(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRoot::identity() const
{
    return QCoreApplication::applicationName();
}

// Goes through the same queue as the player's requests, so it keeps its place among them.
void MprisRoot::Raise()
{
    m_service->request(MprisService::Request::Raise);
}

MprisPlayer::MprisPlayer(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service)
{
}

bool MprisPlayer::canControl() const
{
    return m_service->controls().target() != nullptr;
}

void MprisPlayer::Next()
{
    m_service->request(MprisService::Request::Next);
}

void MprisPlayer::Previous()
{
    m_service->request(MprisService::Request::Previous);
}

void MprisPlayer::Pause()
{
    m_service->request(MprisService::Request::Pause);
}

void MprisPlayer::PlayPause()
{
    m_service->request(MprisService::Request::PlayPause);
}

void MprisPlayer::Stop()
{
    m_service->request(MprisService::Request::Stop);
}

void MprisPlayer::Play()
{
    m_service->request(MprisService::Request::Play);
}

} // namespace site
