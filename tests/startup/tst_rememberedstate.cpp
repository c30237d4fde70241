// Remembered state across runs of the client on one configuration folder: the window's place,
// the player's volume and repeat tick, the entry played last; a missing or broken store gives
// the defaults.
#include "platform/StateStore.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"
#include "players/PlayerWindow.h"
#include "startup/Client.h"
#include "startup/SettingsFile.h"
#include "startup/Startup.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

// One configuration folder, one drive C and one catalogue for every run.
struct Installation
{
    CatalogueFixture catalogue;
    QTemporaryDir config;
    QTemporaryDir driveC;
    ScriptedDialogs *dialogs = nullptr;

    Installation()
    {
        catalogue.setTvIp(QStringLiteral("127.0.0.1:6818"));
        for (int i = 0; i < 3; ++i)
            catalogue.addArticle(QStringLiteral("节目%1").arg(i), QStringLiteral("%1.mp4").arg(i),
                                 QStringLiteral("http://127.0.0.1:6818"),
                                 QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i));
        QFile ini(configFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[catalogue]\nbackend=embedded\nfolder=" + catalogue.folder().toUtf8() + "\n");
        ini.close();
        const QString settings = DriveC(driveC.path()).path(SettingsFile::kWindowsPath);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1|http://127.0.0.1:6818/media||user|||127.0.0.1\r\n");
    }
    QString configFile() const { return config.filePath(QStringLiteral("siteclient.ini")); }
    QString storeFile() const { return StateStore::fileNameIn(config.path()); }

    // Starts the client as main does; the TV player is open.
    std::unique_ptr<Client> start()
    {
        CommandLineOptions options;
        options.configFile = configFile();
        options.driveC = driveC.path();
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        auto client = makeClient(options, std::move(d));
        client->ctx->resolve = &loopbackResolver;
        if (runMain(*client->ctx) != FirstWindow::TvPlayer) return nullptr;
        return client;
    }
};

PlayerWindow *music(Client &client)
{
    return static_cast<PlayerWindow *>(client.ctx->windows.find(QStringLiteral("music")));
}

QSlider *volume(PlayerWindow *w)
{
    return w->findChild<QSlider *>(QStringLiteral("volumeSlider"));
}

QCheckBox *repeat(PlayerWindow *w)
{
    return w->findChild<QCheckBox *>(QStringLiteral("Check1"));
}

} // namespace

class TestRememberedState : public QObject
{
    Q_OBJECT
private slots:
    void theSecondRunOpensAsTheFirstWasLeft()
    {
        Installation site;
        QSize statedSize;
        {
            auto client = site.start();
            QVERIFY(client);
            PlayerWindow *w = music(*client);
            statedSize = w->size();
            QCOMPARE(volume(w)->value(), 50);
            QVERIFY(!repeat(w)->isChecked());
            QCOMPARE(w->dataControl().currentRow(), 0);
            w->move(40, 30);
            w->resize(1300, 700);
            volume(w)->setValue(23);
            repeat(w)->setChecked(true);
            w->dataControl().setCurrentRow(2);
            w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
            w->player().stop();
            QVERIFY(site.dialogs->shown.isEmpty());
        }
        QVERIFY(QFile::exists(site.storeFile()));
        {
            auto client = site.start();
            QVERIFY(client);
            PlayerWindow *w = music(*client);
            QCOMPARE(w->pos(), QPoint(40, 30));
            QCOMPARE(w->size(), QSize(1300, 700));
            QCOMPARE(volume(w)->value(), 23);
            QVERIFY(repeat(w)->isChecked());
            // The entry played last is current again, and nothing plays.
            QCOMPARE(w->dataControl().currentRow(), 2);
            QCOMPARE(w->player().playState(), int(PlayStateUndefined));
            QVERIFY(w->player().url().isEmpty());
            QVERIFY(statedSize != QSize(1300, 700));

            // A window closed by the user keeps its place too.
            w->move(60, 50);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!client->ctx->windows.find(QStringLiteral("music")));
            client->ctx->windows.show(QStringLiteral("music"));
            QCOMPARE(music(*client)->pos(), QPoint(60, 50));
        }
    }

    void aPlaceOnAScreenThatIsGoneIsNotUsed()
    {
        Installation site;
        {
            QSettings store(site.storeFile(), QSettings::IniFormat);
            store.setValue(QStringLiteral("windows/music/rect"), QStringLiteral("40,30,1300,700"));
            store.setValue(QStringLiteral("windows/music/screen"),
                           QStringLiteral("a screen that was unplugged"));
        }
        auto client = site.start();
        QVERIFY(client);
        QVERIFY(music(*client)->size() != QSize(1300, 700));
    }

    void aBrokenStoreGivesTheDefaultsAndIsReplaced()
    {
        Installation site;
        QSize statedSize;
        {
            auto client = site.start();
            QVERIFY(client);
            statedSize = music(*client)->size();
        }
        QByteArray garbage("[windows\n\x01\x02\xff\xfe=\n=\n[players/music]\nvolume=loud\n"
                           "repeat=perhaps\nlastPlayed=\nrect=a,b,c\n");
        garbage += QByteArray(300, '\0');
        {
            QFile broken(site.storeFile());
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(garbage);
        }
        {
            auto client = site.start();
            QVERIFY(client);
            PlayerWindow *w = music(*client);
            QCOMPARE(w->size(), statedSize);
            QCOMPARE(volume(w)->value(), 50);
            QVERIFY(!repeat(w)->isChecked());
            QCOMPARE(w->dataControl().currentRow(), 0);
            QVERIFY(site.dialogs->shown.isEmpty());
            volume(w)->setValue(77);
        }
        auto client = site.start();
        QVERIFY(client);
        QCOMPARE(volume(music(*client))->value(), 77);
    }

    void withoutAStoreNothingIsRemembered()
    {
        // The test context opens no store: windows keep their form's defaults.
        StateStore store;
        QVERIFY(!store.isOpen());
        store.setValue(QStringLiteral("players/music/volume"), 10);
        QCOMPARE(store.number(QStringLiteral("players/music/volume"), 50, 0, 100), 50);
        QTemporaryDir dir;
        StateStore folderInPlaceOfFile;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("siteclient-state.ini")));
        folderInPlaceOfFile.open(StateStore::fileNameIn(dir.path()));
        folderInPlaceOfFile.setValue(QStringLiteral("players/music/volume"), 10);
        folderInPlaceOfFile.sync();
        QVERIFY(QFileInfo(StateStore::fileNameIn(dir.path())).isDir());
    }
};

QTEST_MAIN(TestRememberedState)
#include "tst_rememberedstate.moc"
