// The real media player on short local files: the play states it reports, and the automatic
// advance moving on when a title ends.
#include "PlayStates.h"
#include "catalogue/ConnectionString.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"
#include "players/TvPlayerWindow.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace site;
using namespace site::test;

namespace {

QString testData(const QString &name)
{
    return qEnvironmentVariable("SITE_TESTDATA") + QLatin1Char('/') + name;
}

} // namespace

class TestRealPlayer : public QObject
{
    Q_OBJECT
private slots:
    void playStateMapping_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("userStop");
        QTest::addColumn<int>("playState");
        QTest::newRow("playing") << int(QMediaPlayer::PlayingState)
                                 << int(QMediaPlayer::BufferedMedia) << false << 3;
        QTest::newRow("paused") << int(QMediaPlayer::PausedState)
                                << int(QMediaPlayer::BufferedMedia) << false << 2;
        QTest::newRow("ended") << int(QMediaPlayer::StoppedState) << int(QMediaPlayer::EndOfMedia)
                               << false << 8;
        QTest::newRow("loaded, not stopped")
            << int(QMediaPlayer::StoppedState) << int(QMediaPlayer::LoadedMedia) << false << 10;
        QTest::newRow("stopped by the user")
            << int(QMediaPlayer::StoppedState) << int(QMediaPlayer::LoadedMedia) << true << 1;
        QTest::newRow("no media") << int(QMediaPlayer::StoppedState) << int(QMediaPlayer::NoMedia)
                                  << false << 1;
        QTest::newRow("invalid media")
            << int(QMediaPlayer::StoppedState) << int(QMediaPlayer::InvalidMedia) << false << 1;
        QTest::newRow("loading") << int(QMediaPlayer::StoppedState)
                                 << int(QMediaPlayer::LoadingMedia) << false << 9;
    }
    void playStateMapping()
    {
        QFETCH(int, state);
        QFETCH(int, status);
        QFETCH(bool, userStop);
        QFETCH(int, playState);
        QCOMPARE(playStateFor(QMediaPlayer::PlaybackState(state), QMediaPlayer::MediaStatus(status),
                              userStop),
                 playState);
    }

    void playsALocalFileToItsEnd()
    {
        QtMediaPlayer player;
        QCOMPARE(player.playState(), int(PlayStateUndefined));
        player.setUrl(testData(QStringLiteral("short.mp3")));
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(PlayStatePlaying), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(PlayStateEnded), 10000);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(PlayStatePlaying), 5000);
        player.pause();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(PlayStatePaused), 5000);
        player.stop();
        QTRY_COMPARE_WITH_TIMEOUT(player.playState(), int(PlayStateStopped), 5000);
    }

    void advanceMovesOnWhenATitleEnds()
    {
        // The media folder of a "server" on the local disk.
        QTemporaryDir server;
        QDir(server.path()).mkdir(QStringLiteral("tv_iis_tessavane_com"));
        QVERIFY(QFile::copy(testData(QStringLiteral("short.mp4")),
                            server.filePath(QStringLiteral("tv_iis_tessavane_com/first.mp4"))));
        QVERIFY(QFile::copy(testData(QStringLiteral("short.mp3")),
                            server.filePath(QStringLiteral("tv_iis_tessavane_com/second.mp3"))));
        const QString serverIp = QUrl::fromLocalFile(server.path()).toString();

        CatalogueFixture catalogue;
        catalogue.setTvIp(serverIp);
        catalogue.addArticle(QStringLiteral("第一"), QStringLiteral("first.mp4"), serverIp,
                             QStringLiteral("2026-02-02 00:00:00"));
        catalogue.addArticle(QStringLiteral("第二"), QStringLiteral("second.mp3"), serverIp,
                             QStringLiteral("2026-02-01 00:00:00"));
        TestContext t(catalogue.folder());
        t.ctx->state.ServerHost = QStringLiteral("127.0.0.1");
        t.ctx->state.ConnectionString =
            catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
        t.ctx->catalogue.open(t.ctx->state.ConnectionString, t.ctx->backend());

        TvPlayerWindow window(*t.ctx);
        window.load();
        window.show();
        window.onPlayClicked();
        QCOMPARE(window.windowTitle(),
                 serverIp + QStringLiteral("/tv_iis_tessavane_com/first.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(),
                                  serverIp + QStringLiteral("/tv_iis_tessavane_com/second.mp3"),
                                  15000);
        QCOMPARE(window.dataControl().field(QStringLiteral("title")).toString(),
                 QStringLiteral("第二"));
        QVERIFY(t.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestRealPlayer)
#include "tst_realplayer.moc"
