// Remembered state across runs of the client on one configuration folder: the window's place,
// the player's volume and repeat tick, the entry played last; a missing or broken store gives
// the defaults.
#include "platform/StateStore.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"
#include "players/PlayerWindow.h"
#include "app/Client.h"
#include "core/SettingsFile.h"
#include "app/Startup.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

// One configuration folder, one drive C and one catalogue for every run.
struct Installation
{
    MediaServer tv; // the TV server: a loopback server of the test's own
    CatalogueFixture catalogue;
    QTemporaryDir config;
    QTemporaryDir driveC;
    ScriptedDialogs *dialogs = nullptr;

    Installation()
    {
        catalogue.setTvIp(tv.base().mid(7));
        for (int i = 0; i < 3; ++i)
            catalogue.addArticle(QStringLiteral("节目%1").arg(i), QStringLiteral("%1.mp4").arg(i),
                                 tv.base(), QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i));
        QFile ini(configFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[catalogue]\nbackend=embedded\nfolder=" + catalogue.folder().toUtf8() + "\n");
        ini.close();
        const QString settings = DriveC(driveC.path()).path(SettingsFile::kWindowsPath);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1|" + tv.base().toUtf8() + "/media||user|||127.0.0.1\r\n");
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
    return static_cast<PlayerWindow *>(client.ctx->windows.find(WindowName::TvPlayer));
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
        QSize leftSize;
        {
            auto client = site.start();
            QVERIFY(client);
            PlayerWindow *w = music(*client);
            statedSize = w->size();
            QCOMPARE(volume(w)->value(), 50);
            QVERIFY(!repeat(w)->isChecked());
            QCOMPARE(w->dataControl().currentRow(), 0);
            w->move(40, 30);
            // Smaller than the form's own: the test screen (800 by 800) takes no larger size.
            // Wider where the fonts (Wine's) need more room.
            leftSize = QSize(1000, 560).expandedTo(w->minimumSize());
#ifndef Q_OS_WIN
            QCOMPARE(leftSize, QSize(1000, 560));
#endif
            w->resize(leftSize);
            volume(w)->setValue(23);
            repeat(w)->setChecked(true);
            w->dataControl().setCurrentRow(2);
            w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
            w->player().stop();
#ifdef SITE_NO_MEDIA_MODULE
            // A Windows build without Qt Multimedia has no media module: the play says so, and
            // nothing else.
            QCOMPARE(site.dialogs->messages(),
                     QStringList{QStringLiteral("无法完成“播放”：找不到媒体模块 "
                                                "siteclient_media（应在程序所在的文件夹里）。")});
#else
            QVERIFY(site.dialogs->shown.isEmpty());
#endif
        }
        QVERIFY(QFile::exists(site.storeFile()));
        {
            auto client = site.start();
            QVERIFY(client);
            PlayerWindow *w = music(*client);
            QCOMPARE(w->pos(), QPoint(40, 30));
            QCOMPARE(w->size(), leftSize);
            QCOMPARE(volume(w)->value(), 23);
            QVERIFY(repeat(w)->isChecked());
            // The entry played last is current again, and nothing plays.
            QCOMPARE(w->dataControl().currentRow(), 2);
            QCOMPARE(w->player().playState(), PlayState::Undefined);
            QVERIFY(w->player().url().isEmpty());
            QVERIFY(statedSize != leftSize);

            // A window closed by the user keeps its place too.
            w->move(60, 50);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!client->ctx->windows.find(WindowName::TvPlayer));
            client->ctx->windows.show(WindowName::TvPlayer);
            QCOMPARE(music(*client)->pos(), QPoint(60, 50));
        }
    }

    void aPlaceOnAScreenThatIsGoneIsNotUsed()
    {
        Installation site;
        {
            QSettings store(site.storeFile(), QSettings::IniFormat);
            store.setValue(QStringLiteral("windows/music/rect"), QStringLiteral("40,30,1000,560"));
            store.setValue(QStringLiteral("windows/music/screen"),
                           QStringLiteral("a screen that was unplugged"));
        }
        auto client = site.start();
        QVERIFY(client);
        QVERIFY(music(*client)->size() != QSize(1000, 560));
    }

    // Remembered places are untrusted: a place no screen can show falls back to the form's
    // place and size, and the numbers never overflow on the way.
    void placesNoScreenCanShowAreNotUsed_data()
    {
        QTest::addColumn<QString>("rect");
        QTest::newRow("100000-pixel size") << "40,30,100000,100000";
        QTest::newRow("wider than the screen") << "0,0,100000,700";
        QTest::newRow("corner at INT_MIN") << "-2147483648,-2147483648,1000,560";
        QTest::newRow("INT_MIN size") << "40,30,-2147483648,-2147483648";
        QTest::newRow("INT_MAX everything") << "2147483647,2147483647,2147483647,2147483647";
        QTest::newRow("right edge past INT_MAX") << "2147483000,30,1000,560";
        QTest::newRow("far off every screen") << "50000,50000,1000,560";
        QTest::newRow("above the screen") << "40,-5000,1000,560";
        QTest::newRow("zero size") << "40,30,0,0";
    }
    void placesNoScreenCanShowAreNotUsed()
    {
        QFETCH(QString, rect);
        Installation site;
        QPoint statedPlace;
        QSize statedSize;
        {
            auto client = site.start();
            QVERIFY(client);
            statedPlace = music(*client)->pos();
            statedSize = music(*client)->size();
        }
        {
            QSettings store(site.storeFile(), QSettings::IniFormat);
            store.setValue(QStringLiteral("windows/music/rect"), rect);
            store.setValue(QStringLiteral("windows/music/screen"),
                           QGuiApplication::primaryScreen()->name());
        }
        auto client = site.start();
        QVERIFY(client);
        PlayerWindow *w = music(*client);
        QCOMPARE(w->size(), statedSize);
        QCOMPARE(w->pos(), statedPlace);
        QVERIFY(site.dialogs->shown.isEmpty());
        // Readable numbers: the store itself is kept.
        QVERIFY(!QFile::exists(site.storeFile() + QStringLiteral(".broken")));
    }

    // A remembered value that cannot be read means the file is not one the client wrote: it is
    // set aside as a broken file is, and the next run starts afresh.
    void anUnreadablePlaceSetsTheStoreAside_data()
    {
        QTest::addColumn<QString>("rect");
        QTest::newRow("letters") << "a,b,c,d";
        QTest::newRow("three numbers") << "40,30,1300";
        QTest::newRow("beyond an int") << "40,30,1300,99999999999";
        QTest::newRow("below an int") << "-2147483649,30,1300,700";
        QTest::newRow("other separators") << "40;30;1300;700";
    }
    void anUnreadablePlaceSetsTheStoreAside()
    {
        QFETCH(QString, rect);
        Installation site;
        QSize statedSize;
        {
            auto client = site.start();
            QVERIFY(client);
            statedSize = music(*client)->size();
        }
        {
            QSettings store(site.storeFile(), QSettings::IniFormat);
            store.setValue(QStringLiteral("windows/music/rect"), rect);
            store.setValue(QStringLiteral("windows/music/screen"),
                           QGuiApplication::primaryScreen()->name());
        }
        const QString aside = site.storeFile() + QStringLiteral(".broken");
        {
            auto client = site.start();
            QVERIFY(client);
            QCOMPARE(music(*client)->size(), statedSize);
            QVERIFY(site.dialogs->shown.isEmpty());
            QVERIFY(QFile::exists(aside));
            QCOMPARE(QSettings(aside, QSettings::IniFormat)
                         .value(QStringLiteral("windows/music/rect"))
                         .toString(),
                     rect);
            music(*client)->move(60, 50);
        }
        // The new store holds what this run left, and not the unreadable value.
        QSettings store(site.storeFile(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("windows/music/rect")).toString().section(u',', 0, 1),
                 QStringLiteral("60,50"));
        auto client = site.start();
        QVERIFY(client);
        QCOMPARE(music(*client)->pos(), QPoint(60, 50));
    }

    // A write of the store that was killed leaves its temporary beside the file; the next start
    // clears what is its own and leaves everything else.
    void staleTemporariesOfTheStoreAreCleared_data()
    {
        QTest::addColumn<bool>("namedLock"); // the lock names its writer, or is empty and seconds old
        QTest::newRow("lock of a writer that is gone") << true;
        QTest::newRow("lock killed before it named its writer") << false;
    }
    void staleTemporariesOfTheStoreAreCleared()
    {
        QFETCH(bool, namedLock);
        Installation site;
        const QDir folder(site.config.path());
        const QString name = QFileInfo(site.storeFile()).fileName();
        const QStringList stale{name + QStringLiteral(".AbCdEf"), name + QStringLiteral(".xYzWvU")};
        const QStringList kept{name + QStringLiteral(".broken"), name + QStringLiteral(".bak"),
                               name + QStringLiteral(".AbCdE1"),
                               QStringLiteral("siteclient.ini.AbCdEf"),
                               QStringLiteral("notes.txt")};
        for (const QString &file : stale + kept) {
            QFile f(folder.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[windows]\n");
        }
        // A process that has ended, on any system: this test program listing its functions.
        QProcess gone;
        gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        {
            QFile lock(site.storeFile() + QStringLiteral(".lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            if (namedLock)
                lock.write(QByteArray::number(deadPid) + "\nsiteclient\n" +
                           QSysInfo::machineHostName().toUtf8() + "\n");
            else
                QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                                         QFileDevice::FileModificationTime));
        }
        {
            auto client = site.start();
            QVERIFY(client);
            for (const QString &file : stale)
                QVERIFY2(!folder.exists(file), qPrintable(file));
            for (const QString &file : kept)
                QVERIFY2(folder.exists(file), qPrintable(file));
            QVERIFY(!folder.exists(name + QStringLiteral(".lock")));
        }
        QVERIFY(QFile::exists(site.storeFile()));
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
