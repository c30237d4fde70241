// The media player's engine is a module loaded with the first title: a player window opens and
// paints without it, and a module that cannot be found is told through the guard, not a crash.
#include "catalogue/ConnectionString.h"
#include "platform/Failure.h"
#include "platform/Modules.h"
#include "players/MediaPlayer.h"
#include "players/TvPlayerWindow.h"
#include "support/Capabilities.h"
#include "support/MediaServer.h"
#include "support/TvSite.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace site;
using namespace site::test;

namespace {

// True when the pixmap holds any pixel that is not fully transparent.
bool drawn(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// A TV player over one title on a server on loopback, on the real player.
struct Site : TvSite
{
    Site()
    {
        server.files.insert(
            QStringLiteral("/tv_iis_tessavane_com/first.mp4"),
            readFile(qEnvironmentVariable("SITE_TESTDATA") + QStringLiteral("/short.mp4")));
        row(QStringLiteral("第一"), QStringLiteral("first.mp4"),
            QStringLiteral("2026-02-02 00:00:00"));
        open(false);
    }
    void play() { window->findChild<QPushButton *>(QStringLiteral("Command1"))->click(); }
};

} // namespace

class TestMediaModule : public QObject
{
    Q_OBJECT
private slots:
    // The cases run in this order: the module, once loaded, stays.
    void aPlayerWindowPaintsWithoutTheModule()
    {
        Site site;
        QVERIFY(QTest::qWaitForWindowExposed(site.window.data()));
        // The black screen stands where the video goes, and the controls are there.
        QVERIFY(site.window->findChild<QWidget *>(QStringLiteral("screen")));
        QCOMPARE(site.window->findChild<QSlider *>(QStringLiteral("volumeSlider"))->value(), 50);
        QVERIFY(!mediaModuleLoaded());

        // The control icons are drawn, at any size, and look different when disabled.
        for (const char *name : {"playButton", "pauseButton", "stopButton"}) {
            auto *button = site.window->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(button && !button->icon().isNull(), name);
            for (int size : {16, 48}) {
                const QImage normal = button->icon().pixmap(size, size).toImage();
                QCOMPARE(normal.width(), size);
                QVERIFY2(drawn(normal), name);
                // A margin of nothing around the shape.
                QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
                QCOMPARE(qAlpha(normal.pixel(size - 1, size - 1)), 0);
                QVERIFY(normal != button->icon().pixmap(size, QIcon::Disabled).toImage());
            }
        }
    }

    void aPlayerOnItsOwnThrowsWhenTheModuleIsMissing()
    {
        QTemporaryDir empty;
        setModuleFolders({empty.path()});
        QtMediaPlayer player;
        QVERIFY_THROWS_EXCEPTION(Failure, player.setUrl(QStringLiteral("/nowhere/a.mp3")));
        QCOMPARE(player.playState(), PlayState::Undefined);
        QVERIFY(player.url().isEmpty());
        setModuleFolders({});
    }

    void aMissingModuleIsToldAndTheWindowStaysUsable()
    {
        Site site;
        QTemporaryDir empty;
        setModuleFolders({empty.path()});
        site.play();
        QCOMPARE(site.t.dialogs.messages().size(), 1);
        QVERIFY(site.t.dialogs.messages().first().contains(QStringLiteral("siteclient_media")));
        QVERIFY(!mediaModuleLoaded());
        QCOMPARE(site.window->player().playState(), PlayState::Undefined);
        QVERIFY(site.window->isVisible());

        // Put back where it belongs, the next play loads it and the video takes the screen's
        // place.
        setModuleFolders({});
        site.play();
        QVERIFY(mediaModuleLoaded());
        QCOMPARE(site.t.dialogs.messages().size(), 1);
        QTRY_VERIFY(!site.window->findChild<QWidget *>(QStringLiteral("screen")));
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QTRY_COMPARE_WITH_TIMEOUT(site.window->player().playState(), PlayState::Playing, 5000);
    }
};

QTEST_MAIN(TestMediaModule)
#include "tst_mediamodule.moc"
