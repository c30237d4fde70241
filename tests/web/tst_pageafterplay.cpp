// Pages come up whatever has been played before: the browser engine is loaded after the media
// module has played, in the window that played and in others.
#include "catalogue/ConnectionString.h"
#include "platform/BrowserControl.h"
#include "players/LocalPlayList.h"
#include "players/MediaPlayer.h"
#include "players/Mp3Window.h"
#include "players/PlayerWindow.h"
#include "support/Capabilities.h"
#include "support/Lists.h"
#include "support/MusicSite.h"
#include "web/PageWindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUploadPath = u"/cloud_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tessavane_"
                            u"com|yccloudiis_mp3_tessavane_com|6818"_s;

// Waits until the player has reached a state other than "nothing loaded yet".
bool hasPlayed(MediaPlayer &p)
{
    return QTest::qWaitFor(
        [&] {
            const PlayState state = p.playState();
            return state == PlayState::Playing || state == PlayState::Ended ||
                   !p.errorText().isEmpty();
        },
        20000);
}

} // namespace

class TestPageAfterPlay : public QObject
{
    Q_OBJECT
private slots:
    // Runs first, so that the engine is loaded after the play: a video of the local list plays
    // until pictures are shown, then the upload tab opens.
    void uploadTabAfterLocalSong()
    {
        QVERIFY(!browserModuleLoaded());
        MusicSite m;
        m.open(false);
        m.window->timer()->stop();
        QTemporaryDir songs;
        QVERIFY(QFile::copy(qEnvironmentVariable("SITE_TESTDATA") + u"/short.mp4"_s,
                            songs.filePath(u"a.mp4"_s)));
        auto *tabs = m.child<QTabWidget>(u"SSTab1"_s);
        tabs->setCurrentIndex(2);
        m.window->localList().setFolder(songs.path());
        auto *files = m.child<QListWidget>(u"File1"_s);
        QTRY_COMPARE(files->count(), 1);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->item(0)).center());
        QCOMPARE(m.window->player().url(), QDir::toNativeSeparators(songs.filePath(u"a.mp4"_s)));
        // Pictures have been shown: the play has moved on.
        auto *position = m.window->player().widget()->findChild<QSlider *>(u"positionSlider"_s);
        if (!QTest::qWaitFor([&] { return position->value() > 0; }, 20000)) {
            // Asked only now: a player tried before this one keeps the video's pictures away
            // under X11.
            SITE_SKIP_UNLESS(whyNoTitlePlays());
            QFAIL("the video showed no pictures");
        }

        tabs->setCurrentIndex(Mp3Window::kUploadTab);
        QVERIFY2(m.window->browser(), qPrintable(m.s.t.dialogs.messages().join(u"; "_s)));
        // The first page starts the engine, which takes long on a loaded machine or under the
        // sanitizers.
        QVERIFY2(m.s.waitForRequest(kUploadPath, 90000), qPrintable(m.s.requests().join(u", "_s)));
        QTRY_VERIFY(m.window->browser()->widget()->isVisible());
        // The video is back in its place in the player.
        QWidget *video = nullptr;
        for (QWidget *w : m.window->player().widget()->findChildren<QWidget *>())
            video = w->inherits("QVideoWidget") ? w : video;
        QVERIFY(video && video->isVisible() && video->window() == m.window);
    }

    // My music opened from the TV player as the user does, 播放 on a song of the site, then the
    // upload tab.
    void uploadTabAfterPlay()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        MusicSite m;
        QFile song(qEnvironmentVariable("SITE_TESTDATA") + u"/short.mp3"_s);
        QVERIFY(song.open(QIODevice::ReadOnly));
        m.s.server.setPage(u"/music_tessavane_com/b.mp3"_s, song.readAll());
        m.s.t.ctx->state.catalogueConnectionString =
            catalogueConnectionString(u"127.0.0.1"_s, QString());
        auto *tv = qobject_cast<PlayerWindow *>(m.s.t.ctx->windows.show(WindowName::TvPlayer));
        QVERIFY(tv);
        QVERIFY(waitForLists(tv));
        QTest::mouseClick(tv->findChild<QPushButton *>(u"Command3"_s), Qt::LeftButton);
        auto *mp3 = qobject_cast<Mp3Window *>(m.s.t.ctx->windows.find(WindowName::MyMusic));
        QVERIFY(mp3);
        QVERIFY(QTest::qWaitForWindowExposed(mp3));
        QVERIFY(waitForLists(mp3));
        mp3->timer()->stop();
        QTest::mouseClick(mp3->findChild<QPushButton *>(u"Command7"_s), Qt::LeftButton);
        QVERIFY(hasPlayed(mp3->player()));

        mp3->findChild<QTabWidget *>(u"SSTab1"_s)->setCurrentIndex(Mp3Window::kUploadTab);
        QVERIFY2(mp3->browser(), qPrintable(m.s.t.dialogs.messages().join(u"; "_s)));
        QVERIFY2(m.s.waitForRequest(kUploadPath), qPrintable(m.s.requests().join(u", "_s)));
        QTRY_VERIFY(mp3->browser()->widget()->isVisible());
        // The player is still in its place and plays on.
        QWidget *player = mp3->player().widget();
        QVERIFY(player && player->window() == mp3 && player->isVisible());
        QTest::mouseClick(mp3->findChild<QPushButton *>(u"Command7"_s), Qt::LeftButton);
        QVERIFY(hasPlayed(mp3->player()));
    }

    // With a song playing in my music, the page windows open their pages.
    void pageWindowsWhilePlaying_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::newRow("music upload")
            << WindowName::MusicUpload << "/music_tessavane_com/AsaiUp/temp.html";
        QTest::newRow("status page") << WindowName::StatusPage << "/iis2023.asp";
        QTest::newRow("office login")
            << WindowName::OfficeLogin << "/cloud_tessavane_com/cloud_tessavane_com_more.asp";
        QTest::newRow("hub") << WindowName::Hub << "/index.asp";
    }
    void pageWindowsWhilePlaying()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QFETCH(QString, window);
        QFETCH(QString, target);
        MusicSite m;
        m.open(false);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        QVERIFY(hasPlayed(m.window->player()));
        auto *page = qobject_cast<PageWindow *>(m.s.t.ctx->windows.show(window));
        QVERIFY(page);
        QVERIFY2(m.s.waitForRequest(target), qPrintable(m.s.requests().join(u", "_s)));
        QTRY_VERIFY(page->browser()->widget()->isVisible());
    }
};

SITE_BROWSER_TEST_MAIN(TestPageAfterPlay)
#include "tst_pageafterplay.moc"
