// The real media player on short local files and on a loopback server: the play states it
// reports, the reasons it gives, a title on its way while the server has not answered, and the
// automatic advance moving on when a title ends.
#include "PlayStates.h"
#include "app/Client.h"
#include "catalogue/ConnectionString.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"
#include "players/TvPlayerWindow.h"
#include "support/Capabilities.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"
#include "support/TvSite.h"

#include <QDir>
#include <QFile>
#include <QMediaFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace site;
using namespace site::test;

namespace {

// The folder comes from the environment variable SITE_TESTDATA. If it is unset the path becomes
// "/short.mp3", at the root, so the playing tests need it set.
QString testData(const QString &name)
{
    return qEnvironmentVariable("SITE_TESTDATA") + QLatin1Char('/') + name;
}

} // namespace

// The slots up to playerFailureReasons need no title to play: they check the choice of backend or
// compare plain function results. The last three drive a real player and are skipped when
// whyNoTitlePlays gives a reason. What a player does arrives through the event loop, so those
// slots poll with a time limit.
class TestRealPlayer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs slots in the order they are declared, so in a full run the backend is chosen
    // before a later slot creates a player.
    void theClientsChoiceOfBackendIsOneThisSystemHas()
    {
        // A backend the system lacks leaves Qt Multimedia with none, which knows no format.
        chooseMediaBackend();
        QVERIFY(!QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty());
    }

    void playStateMapping_data()
    {
        QTest::addColumn<QMediaPlayer::PlaybackState>("state");
        QTest::addColumn<QMediaPlayer::MediaStatus>("status");
        QTest::addColumn<bool>("userStop");
        QTest::addColumn<PlayState>("playState");
        QTest::newRow("playing") << QMediaPlayer::PlayingState << QMediaPlayer::BufferedMedia
                                 << false << PlayState::Playing;
        // Qt still reports PlayingState while data is short, so the media status has to decide
        // here.
        QTest::newRow("stalled") << QMediaPlayer::PlayingState << QMediaPlayer::StalledMedia
                                 << false << PlayState::Buffering;
        QTest::newRow("paused") << QMediaPlayer::PausedState << QMediaPlayer::BufferedMedia << false
                                << PlayState::Paused;
        QTest::newRow("ended") << QMediaPlayer::StoppedState << QMediaPlayer::EndOfMedia << false
                               << PlayState::Ended;
        // This row and the next have the same state and status. Only userStop tells them apart:
        // false gives Ready, true gives Stopped.
        QTest::newRow("loaded, not stopped")
            << QMediaPlayer::StoppedState << QMediaPlayer::LoadedMedia << false << PlayState::Ready;
        QTest::newRow("stopped by the user")
            << QMediaPlayer::StoppedState << QMediaPlayer::LoadedMedia << true
            << PlayState::Stopped;
        // Without usable media there is nothing to be ready, so this row and the next give Stopped
        // although userStop is false.
        QTest::newRow("no media") << QMediaPlayer::StoppedState << QMediaPlayer::NoMedia << false
                                  << PlayState::Stopped;
        QTest::newRow("invalid media") << QMediaPlayer::StoppedState << QMediaPlayer::InvalidMedia
                                       << false << PlayState::Stopped;
        QTest::newRow("loading") << QMediaPlayer::StoppedState << QMediaPlayer::LoadingMedia
                                 << false << PlayState::Transitioning;
    }
    void playStateMapping()
    {
        // QFETCH finds a column by the variable's name and checks its type, so both must match the
        // addColumn calls.
        QFETCH(QMediaPlayer::PlaybackState, state);
        QFETCH(QMediaPlayer::MediaStatus, status);
        QFETCH(bool, userStop);
        QFETCH(PlayState, playState);
        QCOMPARE(playStateFor(state, status, userStop), playState);
    }

    void failureReasons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // 404 and 410 share one wording and differ only in the number shown, while 403 and 500
        // each have their own.
        QTest::newRow("not found") << 404 << QStringLiteral("服务器上没有这个文件（404）");
        QTest::newRow("gone") << 410 << QStringLiteral("服务器上没有这个文件（410）");
        QTest::newRow("forbidden") << 403 << QStringLiteral("服务器不让读这个文件（403）");
        QTest::newRow("server error") << 500 << QStringLiteral("服务器没有给出这个文件（500）");
        // Refused, no such host, timed out or cut off: no status at all.
        QTest::newRow("no answer") << 0 << QStringLiteral("连不上服务器");
    }
    void failureReasons()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QCOMPARE(serverFailureReason(status), reason);
    }

    void playerFailureReasons()
    {
        // ResourceError alone does not settle the reason: with true, false it is no media file,
        // with false, true the file is not found.
        QCOMPARE(playerFailureReason(QMediaPlayer::ResourceError, true, false),
                 QStringLiteral("不是媒体文件"));
        QCOMPARE(playerFailureReason(QMediaPlayer::FormatError, false, false),
                 QStringLiteral("不是媒体文件"));
        QCOMPARE(playerFailureReason(QMediaPlayer::ResourceError, false, true),
                 QStringLiteral("找不到这个文件"));
        // The same flags as in the first case give another reason, so the error code counts as
        // well.
        QCOMPARE(playerFailureReason(QMediaPlayer::NetworkError, true, false),
                 QStringLiteral("连不上服务器"));
    }

    // Opening an address waits for nothing: the title is on its way while the server has not
    // answered, and its failure comes when the answer does.
    void aTitleIsOnItsWayUntilTheServerAnswers()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        MediaServer server;
        // Held before the address is set; otherwise the answer could come before the checks below
        // see the title on its way.
        server.hold();
        QtMediaPlayer player;
        QStringList failures;
        player.setErrorHandler([&](const QString &reason) { failures << reason; });
        player.setUrl(server.base() + QStringLiteral("/gone.mp4"));
        // Once the request is in, the player is known to be waiting for the server and not merely
        // yet to start.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
        QCOMPARE(player.playState(), PlayState::Transitioning);
        QVERIFY(player.errorText().isEmpty());
        server.release();
        // The whole list is compared, so a different reason, or one reported before the release,
        // fails too.
        QTRY_COMPARE_WITH_TIMEOUT(
            failures, QStringList{QStringLiteral("服务器上没有这个文件（404）")}, 10000);
        QCOMPARE(player.playState(), PlayState::Stopped);
    }

    void playsALocalFileToItsEnd()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QtMediaPlayer player;
        // Before any address is set the player reports Undefined, unlike the "no media" row of the
        // mapping, which gives Stopped.
        QCOMPARE(player.playState(), PlayState::Undefined);
        // Setting the address also starts the title; play() is not called until it has ended.
        player.setUrl(testData(QStringLiteral("short.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Playing, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Ended, 10000);
        // Play after the end starts the same file again without setting its address anew. The
        // pause must then land before this short file runs out.
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Playing, 5000);
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Paused, 5000);
        // The file is still loaded, yet a requested stop must show as Stopped and not as Ready.
        player.stop();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), PlayState::Stopped, 5000);
    }

    void advanceMovesOnWhenATitleEnds()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        // The media folder of the site's server on loopback.
        TvSite site;
        // The server's files are keyed by full path, while the rows below hold bare file names;
        // the folder here must be the one the player puts before them.
        site.server.files.insert(QStringLiteral("/tv_iis_tessavane_com/first.mp4"),
                                 readFile(testData(QStringLiteral("short.mp4"))));
        site.server.files.insert(QStringLiteral("/tv_iis_tessavane_com/second.mp3"),
                                 readFile(testData(QStringLiteral("short.mp3"))));
        // Lists run newest first, so the row of 2 February comes before that of 1 February and the
        // advance goes from first.mp4 to second.mp3.
        site.row(QStringLiteral("第一"), QStringLiteral("first.mp4"),
                 QStringLiteral("2026-02-02 00:00:00"));
        site.row(QStringLiteral("第二"), QStringLiteral("second.mp3"),
                 QStringLiteral("2026-02-01 00:00:00"));
        TvPlayerWindow &window = *site.open(false);
        TestContext &t = site.t;
        window.onPlayClicked();
        // The title is set before the click handler returns, so no polling is needed. The next
        // change has to wait for the first file to finish.
        QCOMPARE(window.windowTitle(), site.address(QStringLiteral("first.mp4")));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), site.address(QStringLiteral("second.mp3")),
                                  15000);
        // The current row must have moved along with the address.
        QCOMPARE(window.dataControl().field(QStringLiteral("title")).toString(),
                 QStringLiteral("第二"));
        QVERIFY(t.dialogs.shown.isEmpty());
    }
};

// The test opens a widget window, so it needs the application object this macro creates. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRealPlayer)
#include "tst_realplayer.moc"
