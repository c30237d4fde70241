// The desktop's media controls (MPRIS2) on a private session bus: this test runs under
// dbus-run-session and drives the player through a second bus connection of its own. Requests
// are carried out after their reply, so the checks wait for their effect.
#include "platform/MediaControls.h"
#include "platform/MprisService.h"
#include "players/DataControl.h"
#include "players/Mp3Window.h"
#include "players/TvPlayerWindow.h"
#include "support/Lists.h"
#include "support/TvSite.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace site;
using namespace site::test;

namespace {

const QString kService = QString::fromLatin1(MediaControls::kBusName);
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A desktop's media panel: its own connection to the bus.
class Panel : public QObject
{
    Q_OBJECT
public:
    Panel()
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel")))
    {
        bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    ~Panel() override { QDBusConnection::disconnectFromBus(QStringLiteral("panel")); }

    // Calls a method and waits for its reply while the client's events run.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(m, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) return {};
        return pending.reply();
    }
    QVariant property(const QString &name)
    {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {kPlayer, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().at(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata()
    {
        QVariantMap map;
        property(QStringLiteral("Metadata")).value<QDBusArgument>() >> map;
        return map;
    }

    QDBusConnection bus;
    QStringList changedStatus;

public slots:
    void onPropertiesChanged(const QString &, const QVariantMap &changed, const QStringList &)
    {
        if (changed.contains(QStringLiteral("PlaybackStatus")))
            changedStatus << changed.value(QStringLiteral("PlaybackStatus")).toString();
    }
};

struct Site : TvSite
{
    Site()
    {
        row(QStringLiteral("早间新闻"), QStringLiteral("a.mp4"),
            QStringLiteral("2026-01-02 08:00:00"));
        row(QStringLiteral("晚间新闻"), QStringLiteral("b.mp4"),
            QStringLiteral("2026-01-01 08:00:00"));
        open();
        window->timer()->stop();
    }

    // The my-music window beside the TV player, with two songs.
    std::unique_ptr<Mp3Window> openMyMusic(ScriptedPlayer *&scripted)
    {
        catalogue.setClassLink(ClassRow::MusicSite, tvServer);
        for (const char *song : {"春江花月夜|a.mp3|2024-05-02", "茉莉花|b.mp3|2024-05-01"}) {
            const QStringList f = QString::fromUtf8(song).split(QLatin1Char('|'));
            catalogue.exec(QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, "
                                          "updatetime, ptype) values (?, ?, ?, ?, "
                                          "'yccloudiis_mp3_tessavane_com')"),
                           {f[0], f[1], f[2], f[2]});
        }
        auto p = std::make_unique<ScriptedPlayer>();
        scripted = p.get();
        auto mp3 = std::make_unique<Mp3Window>(*t.ctx, std::move(p));
        mp3->load();
        if (!waitForLists(mp3.get())) qWarning("my music's Load did not end");
        mp3->timer()->stop();
        mp3->show();
        return mp3;
    }
};

} // namespace

class TestMpris : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
                 "run under dbus-run-session");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void theDesktopDrivesThePlayerThatPlayedLast()
    {
        Site s;
        Panel panel;
        QVERIFY(panel.bus.isConnected());
        s.window->onPlayClicked();
        QCOMPARE(s.t.ctx->mediaControls.busName(), kService);
        QVERIFY(panel.bus.interface()->isServiceRegistered(kService));
        QCOMPARE(panel.property(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Playing"));

        // PlayPause changes the state, and the panel is told.
        QCOMPARE(panel.call(kPlayer, QStringLiteral("PlayPause")).type(),
                 QDBusMessage::ReplyMessage);
        QTRY_COMPARE(s.player->state, PlayState::Paused);
        QCOMPARE(panel.property(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));
        QTRY_VERIFY(panel.changedStatus.contains(QStringLiteral("Paused")));
        panel.call(kPlayer, QStringLiteral("Play"));
        QTRY_COMPARE(s.player->state, PlayState::Playing);

        // Next plays the next row; the metadata carries its title and address.
        panel.call(kPlayer, QStringLiteral("Next"));
        const QString second = s.address(QStringLiteral("b.mp4"));
        QTRY_COMPARE(s.player->played.last(), second);
        QVariantMap meta = panel.metadata();
        QCOMPARE(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("晚间新闻"));
        QCOMPARE(meta.value(QStringLiteral("xesam:url")).toString(), second);
        QVERIFY(meta.contains(QStringLiteral("mpris:trackid")));

        panel.call(kPlayer, QStringLiteral("Previous"));
        QTRY_COMPARE(panel.metadata().value(QStringLiteral("xesam:title")).toString(),
                     QStringLiteral("早间新闻"));

        // Stop holds the advance: the next row does not start by itself.
        panel.call(kPlayer, QStringLiteral("Stop"));
        QTRY_COMPARE(s.player->state, PlayState::Stopped);
        const int plays = s.player->played.size();
        s.window->onTimer();
        QCOMPARE(s.player->played.size(), plays);
        QCOMPARE(panel.property(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Stopped"));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    void theDesktopDrivesMyMusicWhenItPlayedLast()
    {
        Site s;
        Panel panel;
        ScriptedPlayer *music = nullptr;
        std::unique_ptr<Mp3Window> mp3 = s.openMyMusic(music);
        s.window->onPlayClicked();
        mp3->findChild<QPushButton *>(QStringLiteral("Command7"))->click();
        QCOMPARE(panel.metadata().value(QStringLiteral("xesam:title")).toString(),
                 QStringLiteral("春江花月夜"));

        // PlayPause pauses my music; the TV player plays on.
        panel.call(kPlayer, QStringLiteral("PlayPause"));
        QTRY_COMPARE(music->state, PlayState::Paused);
        QCOMPARE(s.player->state, PlayState::Playing);
        QCOMPARE(panel.property(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));

        // Next plays the next row of the network list.
        panel.call(kPlayer, QStringLiteral("Next"));
        const QString second = s.tvServer + QStringLiteral("/b.mp3");
        QTRY_COMPARE(music->played.last(), second);
        QVariantMap meta = panel.metadata();
        QCOMPARE(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("茉莉花"));
        QCOMPARE(meta.value(QStringLiteral("xesam:url")).toString(), second);

        // The TV player plays again and is driven again; closing my music changes nothing.
        s.player->pause();
        s.window->onPlayClicked();
        mp3.reset();
        QVERIFY(s.t.ctx->mediaControls.target());
        panel.call(kPlayer, QStringLiteral("PlayPause"));
        QTRY_COMPARE(s.player->state, PlayState::Paused);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    void aClosedPlayerIsNoLongerDriven()
    {
        Site s;
        Panel panel;
        s.window->onPlayClicked();
        delete s.window;
        QVERIFY(!s.t.ctx->mediaControls.target());
        // The call is answered and does nothing.
        QCOMPARE(panel.call(kPlayer, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(panel.property(QStringLiteral("CanControl")).toBool(), false);
    }

    // Published as soon as a player window is open; PlayPause plays the current row of a window
    // that has not played.
    void aPlayerWindowIsDrivenBeforeItPlays()
    {
        Site s;
        Panel panel;
        QVERIFY(panel.bus.interface()->isServiceRegistered(kService));
        QCOMPARE(panel.property(QStringLiteral("CanControl")).toBool(), true);
        QCOMPARE(panel.call(kPlayer, QStringLiteral("PlayPause")).type(),
                 QDBusMessage::ReplyMessage);
        QTRY_COMPARE(s.player->played, QStringList{s.address(QStringLiteral("a.mp4"))});
        QTRY_COMPARE(panel.property(QStringLiteral("PlaybackStatus")).toString(),
                     QStringLiteral("Playing"));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // Without a play the desktop drives the player window used last; the window that played
    // last comes first.
    void theWindowUsedLastIsDrivenUntilOnePlays()
    {
        Site s;
        Panel panel;
        ScriptedPlayer *music = nullptr;
        std::unique_ptr<Mp3Window> mp3 = s.openMyMusic(music);
        const auto use = [](QWidget *window) {
            QApplication::setActiveWindow(window);
            return QTest::qWaitForWindowActive(window);
        };
        QVERIFY(use(mp3.get()));
        QVERIFY(use(s.window.data()));
        panel.call(kPlayer, QStringLiteral("PlayPause"));
        QTRY_COMPARE(s.player->played.size(), 1);
        QCOMPARE(s.player->state, PlayState::Playing);
        QVERIFY(music->played.isEmpty());

        // My music is used now, but the TV player played last.
        QVERIFY(use(mp3.get()));
        panel.call(kPlayer, QStringLiteral("PlayPause"));
        QTRY_COMPARE(s.player->state, PlayState::Paused);
        QVERIFY(music->played.isEmpty());

        // The TV player goes: the window used last is driven, and plays its current row.
        delete s.window;
        panel.call(kPlayer, QStringLiteral("PlayPause"));
        QTRY_COMPARE(music->played, QStringList{s.tvServer + QStringLiteral("/a.mp3")});
        QCOMPARE(music->state, PlayState::Playing);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // A burst of requests from the bus: at most one of each method waits, and each runs after
    // the burst, not while it comes in.
    void aBurstOfRequestsIsCoalesced()
    {
        Site s;
        s.window->onPlayClicked();
        QObject *service = QDBusConnection::sessionBus().objectRegisteredAt(kPath);
        QVERIFY(service);
        auto *adaptor = service->findChild<MprisPlayer *>();
        QVERIFY(adaptor);
        for (int i = 0; i < 100; ++i)
            adaptor->Next();
        for (int i = 0; i < 101; ++i)
            adaptor->PlayPause();
        QCOMPARE(s.player->played.size(), 1);
        const QString first = s.address(QStringLiteral("a.mp4"));
        const QString second = s.address(QStringLiteral("b.mp4"));
        QTRY_COMPARE(s.player->played, (QStringList{first, second}));
        QTRY_COMPARE(s.player->state, PlayState::Paused);
        // Requests run in order: a Next left over would show before this Previous.
        adaptor->Previous();
        QTRY_COMPARE(s.player->played, (QStringList{first, second, first}));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
