/*
 * Offers the client's current media target on the session bus under the MPRIS2 names. Calls from
 * the bus arrive at the slots of MprisRoot and MprisPlayer, which act on the target before they
 * return. State goes the other way: update() compares status and metadata with what was last sent
 * and signals the differences. m_busName doubles as the mark of a successful publish(), and both
 * update() and the destructor do nothing while it is empty.
 */
#include "platform/MprisService.h"

#include "platform/MediaControls.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace site {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Only a bus the session names: asking libdbus for "the" session bus without one may start a
// bus daemon of its own.
bool hasSessionBus()
{
#ifdef Q_OS_LINUX
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           QDBusConnection::sessionBus().isConnected();
#else
    return false;
#endif
}

} // namespace

MprisService::MprisService(MediaControls &controls) : m_controls(controls)
{
    // Owned by this object as its children. registerObject() finds adaptors among the children, so
    // both must exist before publish() runs.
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
    // The object comes before the name, so a client that sees the name appear finds the object
    // already there.
    if (!bus.registerObject(kPath, this)) return false;
    // A second client on the same desktop takes a name of its own, as MPRIS2 asks.
    const QString name = QString::fromLatin1(MediaControls::kBusName);
    // With process id 4242 the second candidate is the plain name followed by .instance4242.
    for (const QString &candidate :
         {name, name + QStringLiteral(".instance") +
                    QString::number(QCoreApplication::applicationPid())}) {
        if (bus.registerService(candidate)) {
            m_busName = candidate;
            return true;
        }
    }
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
    if (!t || t->mediaAddress().isEmpty()) return {};
    // One track at a time: its id changes with the address.
    const QString id = QStringLiteral("/org/mpris/MediaPlayer2/Track/") +
                       QString::number(qHash(t->mediaAddress()));
    // A decimal hash keeps the track id a valid object path, whose elements may hold only letters,
    // digits and underscores.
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
    // m_sentStatus starts empty, so the first call after publishing reports the status. Going from
    // Paused to Playing later, with the metadata unchanged, sends PlaybackStatus alone.
    if (status != m_sentStatus) changed.insert(QStringLiteral("PlaybackStatus"), status);
    const QVariantMap meta = metadata();
    if (meta != m_sentMetadata) changed.insert(QStringLiteral("Metadata"), meta);
    if (changed.isEmpty()) return;
    m_sentStatus = status;
    m_sentMetadata = meta;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last list names properties that changed without their value being given; the values are
    // sent here, so it stays empty.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MprisRoot::MprisRoot(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRoot::identity() const
{
    return QCoreApplication::applicationName();
}

void MprisRoot::Raise()
{
    if (MediaTarget *t = m_service->controls().target()) t->mediaRaise();
}

MprisPlayer::MprisPlayer(MprisService *service) : QDBusAbstractAdaptor(service), m_service(service)
{
}

bool MprisPlayer::canControl() const
{
    return m_service->controls().target() != nullptr;
}

// Runs f on the current target, then signals the outcome at once. update() asks for the target
// again, so f may replace it; without a target the call does nothing.
template <typename F> void MprisPlayer::drive(F f)
{
    if (MediaTarget *t = m_service->controls().target()) {
        f(*t);
        m_service->update();
    }
}

void MprisPlayer::Next()
{
    drive([](MediaTarget &t) { t.mediaNext(); });
}

void MprisPlayer::Previous()
{
    drive([](MediaTarget &t) { t.mediaPrevious(); });
}

void MprisPlayer::Pause()
{
    drive([](MediaTarget &t) { t.mediaPause(); });
}

void MprisPlayer::PlayPause()
{
    drive([](MediaTarget &t) { t.mediaPlayPause(); });
}

void MprisPlayer::Stop()
{
    drive([](MediaTarget &t) { t.mediaStop(); });
}

void MprisPlayer::Play()
{
    drive([](MediaTarget &t) { t.mediaPlay(); });
}

} // namespace site
