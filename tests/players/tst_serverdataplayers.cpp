#include "app/Windows.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "support/ServerDataSite.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Music of every kind: recommended, a favourite, one at its own address, one without an
// uploader and a plain one, newest first.
struct ServerData : ServerDataSite
{
    ServerData()
    {
        music(u("推荐曲"), QStringLiteral("r.mp3"), u("系统推荐"), false,
              QStringLiteral("2026-01-05 08:00:00"));
        music(u("收藏曲"), QStringLiteral("f.mp3"), QStringLiteral("zhang"), true,
              QStringLiteral("2026-01-04 08:00:00"));
        music(u("外链曲"), QStringLiteral("http://127.0.0.9/x.mp3"), QStringLiteral("li"), false,
              QStringLiteral("2026-01-03 08:00:00"));
        music(u("无主曲"), QStringLiteral("n.mp3"), QVariant(), false,
              QStringLiteral("2026-01-02 08:00:00"));
        music(u("普通曲"), QStringLiteral("p.mp3"), QStringLiteral("wang"), false,
              QStringLiteral("2026-01-01 08:00:00"));
    }
    // A caption the TV player leaves when it plays one of its titles.
    QString tvPlayed() const { return media(QStringLiteral("/tv_iis_tessavane_com/c.mp4")); }
};

QStringList column(PlayerWindow *w, const char *name)
{
    return columnOf(w, name);
}

QString caption(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name))->text();
}

QString label(QWidget *w, const char *name)
{
    return w->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// A statement on a database file through a connection of its own (the fixture's still reads a
// file that the test replaced).
void execOnFile(const QString &path, const QString &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(path);
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

} // namespace

class TestServerDataPlayers : public QObject
{
    Q_OBJECT
private slots:
    void serverDataLoadAndMusicLists()
    {
        ServerData s;
        s.video(QStringLiteral("a.mp4"), s.videoTag, "2026-02-01 08:00:00", u("家庭"));
        s.db.setClassLink(993, QString(), 0, u("精选"));
        s.categories(993, 5);
        auto [w, player] = s.open<ServerDataWindow>();
        QCOMPARE(w->windowTitle(),
                 s.t.ctx->text(ConfigText::ServerDataBanner) + QStringLiteral("127.0.0.1"));
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), s.media());
        // All music: not system-recommended, and no row without an uploader.
        QCOMPARE(column(w, "musicname"), (QStringList{u("收藏曲"), u("外链曲"), u("普通曲")}));
        QTRY_COMPARE(caption(w, "Command2"), u("推荐（2个）"));
        QTRY_COMPARE(caption(w, "Command3"), u("全部（3个）"));
        QTRY_COMPARE(caption(w, "Command5"), u("MP4（1个）"));
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), s.t.ctx->text(ConfigText::MusicModeBanner));
        QCOMPARE(s.t.ctx->state.extraVideoNameFragments,
                 (QStringList{QStringLiteral("m4v"), QStringLiteral("flv")}));
        QTRY_COMPARE(caption(w, "Command7(4)"), QStringLiteral("cat4"));
        QTRY_COMPARE(caption(w, "Command7(5)"), u("敬请期待"));
        QVERIFY(!w->featuredButton(16)->isEnabled());
        QTRY_COMPARE(caption(w, "Command6"), u("敬请期待"));
        QVERIFY(!w->serverDataConnectionOpen());
        QVERIFY(player->played.isEmpty());

        click(w, "Command2");
        QCOMPARE(column(w, "musicname"), (QStringList{u("推荐曲"), u("收藏曲")}));
        click(w, "Command3");
        QCOMPARE(column(w, "musicname").size(), 3);
        QVERIFY(!w->serverDataConnectionOpen());
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // Opening a window and clicking a list never wait for a count: the list is there when the
    // handler returns, and the count reaches its button later through the event loop.
    void listsDoNotWaitForTheirCounts()
    {
        ServerData s;
        s.video(QStringLiteral("a.mp4"), s.videoTag, "2026-02-01 08:00:00");
        auto [w, player] = s.open<ServerDataWindow>();
        QCOMPARE(column(w, "musicname").size(), 3);
        QCOMPARE(caption(w, "Command3"), u("全部"));
        QTRY_COMPARE(caption(w, "Command3"), u("全部（3个）"));

        s.music(u("新曲"), QStringLiteral("n2.mp3"), QStringLiteral("zhao"), false,
                "2026-03-01 08:00:00");
        w->onAllMusicClicked();
        QCOMPARE(column(w, "musicname").size(), 4);
        QCOMPARE(caption(w, "Command3"), u("全部（3个）"));
        QTRY_COMPARE(caption(w, "Command3"), u("全部（4个）"));

        auto [video, videoPlayer] = s.open<VideoWindow>(VideoKind::v318());
        Q_UNUSED(videoPlayer);
        QCOMPARE(caption(video, "Command3"), u("热点"));
        QTRY_COMPARE(caption(video, "Command3"), u("全部（0个）"));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // The play mode is the TV player's caption, whatever list is shown.
    void serverDataPlaysByTheSharedMode()
    {
        ServerData s;
        s.video(QStringLiteral("v.mp4"), s.videoTag, "2026-02-01 08:00:00");
        auto [w, player] = s.open<ServerDataWindow>();
        QLabel *label2 = w->findChild<QLabel *>(QStringLiteral("Label2"));

        w->onPlayClicked(); // 收藏曲, a file under the music folder
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/music_tessavane_com/f.mp3")));
        QCOMPARE(label(w, "Label1"), u("播放中：【2】 收藏曲"));
        QCOMPARE(label2->text(), u("上传时间：2026-01-04 08:00:00  大小：3MB"));

        w->dataControl().moveNext(); // 外链曲: its own address, Label2 keeps its text
        w->onPlayClicked();
        QCOMPARE(player->played.last(), QStringLiteral("http://127.0.0.9/x.mp3"));
        QCOMPARE(label(w, "Label1"), u("http://127.0.0.9/x.mp3    2026-01-03 08:00:00"));
        QCOMPARE(label2->text(), u("上传时间：2026-01-04 08:00:00  大小：3MB"));

        // The TV player plays something: music rows are now read as videos, whose columns
        // they lack; every such step is skipped and nothing else happens.
        s.t.ctx->musicCaption.set(s.tvPlayed());
        w->onPlayClicked();
        QCOMPARE(player->played.size(), 2);
        QCOMPARE(label(w, "Label1"), u("http://127.0.0.9/x.mp3    2026-01-03 08:00:00"));

        click(w, "Command5"); // videos, mode off
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), u("正在播放MP4..."));
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/admin/v/2/p/v.mp4")));
        QCOMPARE(label(w, "Label1"), u("播放中：【1】 v.mp4"));
        QCOMPARE(label2->text(), u("    上传时间：2026-02-01 08:00:00   大小：9MB"));
        click(w, "Command4"); // download: the same address
        QCOMPARE(s.t.starter.started.last().commandLine,
                 QStringLiteral("explorer.exe ") + s.media(QStringLiteral("/admin/v/2/p/v.mp4")));

        click(w, "Command2"); // music mode again, the video list's row read as music
        s.t.ctx->musicCaption.setMusicMode(s.t.ctx->text(ConfigText::MusicModeBanner));
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/music_tessavane_com/r.mp3")));
    }

    void serverDataMp4ListFollowsTypeFilterAndSwitch_data()
    {
        QTest::addColumn<QString>("fragments");
        QTest::addColumn<QString>("favourites");
        QTest::addColumn<QStringList>("listed");
        const QStringList tagged{QStringLiteral("new.m4v"), QStringLiteral("mid.mp4"),
                                 QStringLiteral("old.MOV")};
        QTest::newRow("two fragments")
            << "m4v|flv" << u("关闭")
            << QStringList{QStringLiteral("new.m4v"), QStringLiteral("mid.mp4"),
                           QStringLiteral("old.MOV")};
        QTest::newRow("one fragment without a bar")
            << "m4v" << u("关闭")
            << QStringList{QStringLiteral("mid.mp4"), QStringLiteral("old.MOV")};
        QTest::newRow("a trailing bar matches every name")
            << "txt|" << u("关闭")
            << QStringList{QStringLiteral("new.m4v"), QStringLiteral("mid.mp4"),
                           QStringLiteral("notes.txt"), QStringLiteral("old.MOV")};
        // title9 ascending: rows without the mark (null) come first on both databases.
        QTest::newRow("favourites switch on: title9 ascending, then newest")
            << "m4v" << u("开放")
            << QStringList{QStringLiteral("mid.mp4"), QStringLiteral("old.MOV"),
                           QStringLiteral("fav.mp4")};
    }
    void serverDataMp4ListFollowsTypeFilterAndSwitch()
    {
        QFETCH(QString, fragments);
        QFETCH(QString, favourites);
        QFETCH(QStringList, listed);
        ServerData s;
        s.db.setClassLink(1002, QString(), 0, fragments);
        s.db.setClassLink(949, favourites);
        s.video(QStringLiteral("old.MOV"), s.videoTag, "2026-01-01 08:00:00");
        s.video(QStringLiteral("fav.mp4"), QStringLiteral("elsewhere"), "2026-01-02 08:00:00", {},
                true);
        s.video(QStringLiteral("notes.txt"), s.videoTag, "2026-01-02 09:00:00");
        s.video(QStringLiteral("mid.mp4"), s.videoTag, "2026-01-03 08:00:00");
        s.video(QStringLiteral("new.m4v"), s.videoTag, "2026-01-04 08:00:00");
        auto [w, player] = s.open<ServerDataWindow>();
        click(w, "Command5");
        QCOMPARE(column(w, "pname"), listed);
        QTRY_COMPARE(caption(w, "Command5"), u("MP4（%1个）").arg(listed.size()));
    }

    void featuredCategoriesAndClick_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("17") << 17;
        QTest::newRow("20, only 17 used") << 20;
    }
    void featuredCategoriesAndClick()
    {
        QFETCH(int, rows);
        ServerData s;
        s.categories(993, rows);
        s.video(QStringLiteral("c1.mp4"), s.videoTag, "2026-01-01 08:00:00",
                QStringLiteral("cat1"));
        s.video(QStringLiteral("c1.txt"), s.videoTag, "2026-01-02 08:00:00",
                QStringLiteral("cat1"));
        s.video(QStringLiteral("c1-other.mp4"), s.avTag, "2026-01-02 08:00:00",
                QStringLiteral("cat1"));
        auto [w, player] = s.open<ServerDataWindow>();
        for (int i = 0; i < ServerDataWindow::kFeaturedButtons; ++i) {
            QCOMPARE(w->featuredButton(i)->text(), QStringLiteral("cat%1").arg(i));
            QVERIFY(w->featuredButton(i)->isEnabled());
        }
        QTest::mouseClick(w->featuredButton(1), Qt::LeftButton);
        QCOMPARE(column(w, "pname"),
                 (QStringList{QStringLiteral("c1.txt"), QStringLiteral("c1.mp4")}));
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), u("正在播放MP4...   [cat1] >> pid:cat1 >> 共2 个"));
        QCOMPARE(s.t.ctx->state.uploadCategoryId, QStringLiteral("cat1"));
        QCOMPARE(s.t.ctx->state.uploadCategoryTitle, QStringLiteral("  [cat1] >> pid:cat1"));
        QPushButton *upload = w->findChild<QPushButton *>(QStringLiteral("Command6"));
        QVERIFY(upload->isEnabled());
        QCOMPARE(upload->text(), u("视频》上传！"));
        QTest::mouseClick(w->featuredButton(2), Qt::LeftButton); // no videos
        QVERIFY(w->dataControl().isEmpty());
        QTRY_VERIFY(s.t.ctx->musicCaption.text().endsWith(u(" >> 共0 个")));
        for (int i = 0; i < ServerDataWindow::kFeaturedButtons; ++i)
            QCOMPARE(backColour(w->featuredButton(i)) == kGreen, i == 2);
        QVERIFY(!w->serverDataConnectionOpen());
    }

    void v318ListsCountsAndPlay()
    {
        ServerData s;
        s.categories(1073, 2);
        s.video(QStringLiteral("b-pinned.mp4"), s.avTag, "2026-01-05 08:00:00",
                QStringLiteral("cat0"), true, true);
        s.video(QStringLiteral("a-fav.mov"), QStringLiteral("other"), "2026-01-04 08:00:00", {},
                true);
        s.video(QStringLiteral("tagged.mp3"), s.avTag, "2026-01-03 08:00:00",
                QStringLiteral("cat0"));
        s.video(QStringLiteral("tagged.mp4"), s.avTag, "2026-01-02 08:00:00");
        auto [w, player] = s.open<VideoWindow>(VideoKind::v318());
        QCOMPARE(w->windowTitle(),
                 s.t.ctx->text(ConfigText::V318Banner) + s.media() + u("  ip：127.0.0.1"));
        QCOMPARE(column(w, "pname"),
                 (QStringList{QStringLiteral("b-pinned.mp4"), QStringLiteral("tagged.mp3"),
                              QStringLiteral("tagged.mp4")}));
        QTRY_COMPARE(caption(w, "Command5"), u("MP4（2个）"));
        QTRY_COMPARE(caption(w, "Command2"), u("推荐（1个）"));
        QTRY_COMPARE(caption(w, "Command3"), u("全部（2个）"));
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), s.t.ctx->text(ConfigText::MusicModeBanner));

        // Download before any play: no browser with an empty address.
        click(w, "Command8");
        QVERIFY(s.t.starter.started.isEmpty());
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        s.t.dialogs.clear();

        w->onPlayClicked(); // always the same folder, whatever the mode
        const QString played = s.media(QStringLiteral("/av_tessavane_com/p/b-pinned.mp4"));
        QCOMPARE(player->played.last(), played);
        QCOMPARE(w->windowTitle(), played);
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), QStringLiteral("1"));
        QCOMPARE(label(w, "Label1"), u("播放中：【1】 b-pinned.mp4"));

        click(w, "Command3");
        QTRY_COMPARE(caption(w, "Command3"), u("热点（3个）"));
        click(w, "Command5");
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), u("正在播放MP4..."));
        QCOMPARE(column(w, "pname"),
                 (QStringList{QStringLiteral("b-pinned.mp4"), QStringLiteral("a-fav.mov")}));
        // Download after another list without playing: the address played last.
        w->dataControl().moveNext();
        click(w, "Command8");
        QCOMPARE(s.t.starter.started.last().commandLine, QStringLiteral("explorer.exe ") + played);
        QCOMPARE(s.t.starter.started.last().windowStyle, int(StyleMinimised));
        click(w, "Command4");
        QCOMPARE(s.t.starter.started.last().commandLine,
                 QStringLiteral("explorer.exe ") + s.media(QStringLiteral("/av.asp")));

        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton);
        QCOMPARE(column(w, "pname"),
                 (QStringList{QStringLiteral("b-pinned.mp4"), QStringLiteral("tagged.mp3")}));
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), u("正在播放MP4...   [cat0] >> pid:cat0 >> 共2 个"));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // av2: lists by file name, open directories, and the play folder taken from the mode that
    // any window wrote last.
    void av2FollowsTheSharedMode()
    {
        ServerData s;
        const int dir = s.directory(u("公开资料"));
        s.directory(u("空目录"));
        s.video(QStringLiteral("a-pin.mp4"), s.avTag, "2026-01-05 08:00:00", {}, true, true);
        s.video(QStringLiteral("b-pin.mp4"), s.avTag, "2026-01-01 08:00:00", {}, true, true);
        s.video(QStringLiteral("in-dir.mp4"), s.videoTag, "2026-01-03 08:00:00", {}, false, false,
                dir);
        auto [w, player] = s.open<VideoWindow>(VideoKind::av2());
        QCOMPARE(w->windowTitle(),
                 s.t.ctx->text(ConfigText::Av2Banner) + u("127.0.0.1  ip：127.0.0.1"));
        QTRY_COMPARE(caption(w, "Command7(0)"), u("公开资料"));
        QCOMPARE(w->featuredSlot(0).toInt(), dir);
        QTRY_COMPARE(caption(w, "Command7(2)"), u("敬请期待"));

        w->onPlayClicked(); // right after Load: music mode
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/fujianfiles/p/a-pin.mp4")));

        click(w, "Command2");
        QCOMPARE(column(w, "pname"),
                 (QStringList{QStringLiteral("b-pin.mp4"), QStringLiteral("a-pin.mp4")}));
        // A title played in the TV player switches this window to videos.
        s.t.ctx->musicCaption.set(s.tvPlayed());
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/admin/v/2/p/b-pin.mp4")));
        QCOMPARE(w->windowTitle(),
                 s.t.ctx->text(ConfigText::Av2Banner) + u("127.0.0.1  ip：127.0.0.1"));

        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton);
        QCOMPARE(column(w, "pname"), QStringList{QStringLiteral("in-dir.mp4")});
        QCOMPARE(s.t.ctx->state.uploadCategoryId, QString::number(dir));
        QTest::mouseClick(w->featuredButton(1), Qt::LeftButton);
        QVERIFY(w->dataControl().isEmpty());
        QTRY_VERIFY(s.t.ctx->musicCaption.text().endsWith(u(" >> 共0 个")));
    }

    // The mode caption lives on while the TV player is closed, and the TV player shows it.
    void modeCaptionAcrossWindows()
    {
        ServerData s;
        s.video(QStringLiteral("v.mp4"), s.avTag, "2026-01-01 08:00:00", {}, true, true);
        auto [w, player] = s.open<VideoWindow>(VideoKind::av2());
        QTRY_COMPARE(s.t.ctx->musicCaption.text(), s.t.ctx->text(ConfigText::MusicModeBanner));
        s.openCatalogueBeside([&](CatalogueFixture &catalogue) {
            catalogue.addArticle(u("新闻"), QStringLiteral("c.mp4"), s.media(),
                                 QStringLiteral("2026-01-03 08:00:00"));
        });
        TvPlayerWindow tv(*s.t.ctx, std::make_unique<ScriptedPlayer>());
        tv.load();
        click(w, "Command2");
        QCOMPARE(tv.windowTitle(), s.t.ctx->text(ConfigText::MusicModeBanner));
        tv.onPlayClicked();
        QTRY_COMPARE(s.t.ctx->musicCaption.text(),
                 s.media(QStringLiteral("/tv_iis_tessavane_com/c.mp4")));
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/admin/v/2/p/v.mp4")));
    }

    // The database gone: Load and every list button say so through the guard, the server-data
    // connection is closed again, the window stays usable and works once the database is back.
    void databaseUnreachable()
    {
        ServerData s;
        s.categories(993, 1);
        const QString backup = s.db.folder() + QStringLiteral("/backup.sqlite");
        QVERIFY(QFile::copy(s.db.path(), backup));
        auto [w, player] = s.open<ServerDataWindow>();
        // The counts Load started are in before the database goes.
        for (const char *button : {"Command2", "Command3", "Command5"})
            QTRY_VERIFY(caption(w, button).endsWith(u("个）")));
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QVERIFY(QFile::remove(s.db.path()));
        for (const char *button : {"Command2", "Command3", "Command5", "Command7(0)"})
            click(w, button);
        QCOMPARE(s.t.dialogs.messages().size(), 4);
        QVERIFY(s.t.dialogs.messages().first().startsWith(u("无法完成“推荐”")));
        QVERIFY(w->isVisible());
        QVERIFY(!w->serverDataConnectionOpen());
        QCOMPARE(column(w, "musicname").size(), 3); // the list shown before stays

        // A query that fails on an open connection closes it too.
        QVERIFY(QFile::copy(backup, s.db.path()));
        execOnFile(s.db.path(), QStringLiteral("alter table usermusic rename to gone"));
        click(w, "Command2");
        QCOMPARE(s.t.dialogs.messages().size(), 5);
        QVERIFY(!w->serverDataConnectionOpen());
        execOnFile(s.db.path(), QStringLiteral("alter table gone rename to usermusic"));
        click(w, "Command2");
        QCOMPARE(s.t.dialogs.messages().size(), 5);
        QTRY_COMPARE(caption(w, "Command2"), u("推荐（2个）"));

        // Load: the opener reports it and no half-loaded window stays.
        w->close();
        registerWindows(*s.t.ctx);
        QVERIFY(QFile::remove(s.db.path()));
        guarded(s.t.dialogs, QStringLiteral("tv2"),
                [&] { s.t.ctx->windows.show(WindowName::ServerData); });
        QCOMPARE(s.t.dialogs.messages().size(), 6);
        QVERIFY(!s.t.ctx->windows.find(WindowName::ServerData));
        QVERIFY(QFile::copy(backup, s.db.path()));
        s.t.ctx->windows.show(WindowName::ServerData);
        QVERIFY(s.t.ctx->windows.find(WindowName::ServerData));
    }

    // An empty server-data database: the windows open, list nothing and play nothing.
    void emptyDatabase()
    {
        ServerDataSite s;
        s.db.exec(QStringLiteral("delete from Class"));
        TestContext &t = s.t;
        registerWindows(*t.ctx);
        for (const QString &name :
             {WindowName::ServerData, WindowName::V318Video, WindowName::Av2Video}) {
            auto *w = qobject_cast<PlayerWindow *>(t.ctx->windows.show(name));
            QVERIFY(w);
            QVERIFY(w->dataControl().isEmpty());
            QVERIFY(!w->featuredButton(0)->isEnabled());
        }
        QVERIFY(t.dialogs.shown.isEmpty());
        QVERIFY(t.ctx->state.extraVideoNameFragments.isEmpty());
    }

    void playerWindowsOpenAtTheirSize()
    {
        ServerData s;
        registerWindows(*s.t.ctx);
        s.openCatalogueBeside();
        for (const QString &name : {WindowName::TvPlayer, WindowName::ServerData,
                                    WindowName::V318Video, WindowName::Av2Video}) {
            auto *w = qobject_cast<PlayerWindow *>(s.t.ctx->windows.show(name));
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->size(), QSize(1155, 605)); // 17325 x 9075 twips
            // The featured column fits: its last button lies inside the window.
            QPushButton *last = w->featuredButton(16);
            const QRect r(last->mapTo(w, QPoint(0, 0)), last->size());
            QVERIFY2(w->rect().contains(r), qPrintable(name));
            QVERIFY(last->height() >= 20);
        }
    }

    // A settings save that moves the data server between two clicks: the video windows' featured
    // lists read the new server, as their other lists do.
    void videoFeaturedClickReadsTheSavedHost_data()
    {
        QTest::addColumn<bool>("av2");
        QTest::newRow("v318") << false;
        QTest::newRow("av2") << true;
    }
    void videoFeaturedClickReadsTheSavedHost()
    {
        QFETCH(bool, av2);
        ServerData s;
        s.categories(1073, 1);
        const int dir = s.directory(u("目录"));
        // The second server's database holds one video of that category and directory.
        CatalogueFixture moved{QStringLiteral("127.0.0.2"), QStringLiteral("kqserver_data")};
        moved.exec(QStringLiteral("insert into Performance (pid, pname, pics, addtime, id_key, "
                                  "pid_key) values (?, ?, ?, ?, ?, ?)"),
                   {dir, QStringLiteral("moved.mp4"), QStringLiteral("p/moved.mp4"),
                    QStringLiteral("2026-03-01 08:00:00"), s.avTag, QStringLiteral("cat0")});
        QVERIFY(QDir(s.db.folder()).mkpath(QStringLiteral("127.0.0.2")));
        QVERIFY(QFile::copy(moved.path(),
                            s.db.folder() + QStringLiteral("/127.0.0.2/kqserver_data.sqlite")));

        PlayerWindow *w = s.open<VideoWindow>(av2 ? VideoKind::av2() : VideoKind::v318()).first;
        s.t.ctx->state.dataServerHost = QStringLiteral("127.0.0.2");
        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton);
        QVERIFY2(s.t.dialogs.shown.isEmpty(), qPrintable(s.t.dialogs.messages().join('\n')));
        QCOMPARE(column(w, "pname"), QStringList{QStringLiteral("moved.mp4")});
        QTRY_VERIFY(s.t.ctx->musicCaption.text().endsWith(u(" >> 共1 个")));
    }

    // Download reads the row as play does: a column the row lacks skips the step, without a
    // box and without starting the browser with half an address.
    void serverDataDownloadSkipsAFailingStep()
    {
        ServerData s;
        auto [w, player] = s.open<ServerDataWindow>();
        // The TV player played: the music row shown is read as a video, which has no pics.
        s.t.ctx->musicCaption.set(s.tvPlayed());
        click(w, "Command4");
        QVERIFY2(s.t.dialogs.shown.isEmpty(), qPrintable(s.t.dialogs.messages().join('\n')));
        QVERIFY(s.t.starter.started.isEmpty());

        click(w, "Command3"); // music mode again: the same row downloads
        click(w, "Command4");
        QCOMPARE(s.t.starter.started.size(), 1);
        QCOMPARE(s.t.starter.started.last().commandLine,
                 QStringLiteral("explorer.exe ") + s.media() +
                     QStringLiteral("/music_tessavane_com/f.mp3"));
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // A media base that is no web address: the download starts nothing and says why.
    void serverDataDownloadRefusesAnAddressThatIsNoWebAddress()
    {
        ServerData s;
        auto [w, player] = s.open<ServerDataWindow>();
        s.t.ctx->state.mediaBaseUrl = QStringLiteral("javascript:alert(1)//");
        click(w, "Command3");
        click(w, "Command4");
        QVERIFY(s.t.starter.started.isEmpty());
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        QVERIFY2(s.t.dialogs.messages()[0].contains(QStringLiteral("javascript:alert(1)//")),
                 qPrintable(s.t.dialogs.messages()[0]));
    }

    // A category or directory named like the music banner: its featured list is a video list,
    // and its rows play as videos.
    void categoryNamedLikeTheBannerPlaysAsVideo_data()
    {
        QTest::addColumn<bool>("av2");
        QTest::newRow("server data category") << false;
        QTest::newRow("av2 directory") << true;
    }
    void categoryNamedLikeTheBannerPlaysAsVideo()
    {
        QFETCH(bool, av2);
        ServerData s;
        const QString banner = s.t.ctx->text(ConfigText::MusicModeBanner);
        QVERIFY(!banner.isEmpty());
        s.db.setClassLink(99300, QString(), 993, banner);
        const int dir = s.directory(banner);
        const int id = s.video(QStringLiteral("x.mp4"), s.videoTag, "2026-02-01 08:00:00", banner,
                               false, false, dir);
        PlayerWindow *w = nullptr;
        ScriptedPlayer *player = nullptr;
        if (av2)
            std::tie(w, player) = s.open<VideoWindow>(VideoKind::av2());
        else
            std::tie(w, player) = s.open<ServerDataWindow>();
        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton);
        QCOMPARE(column(w, "pname"), QStringList{QStringLiteral("x.mp4")});
        QVERIFY(s.t.ctx->musicCaption.text().contains(banner)); // the forms' caption, as written
        w->onPlayClicked();
        QCOMPARE(player->played, QStringList{s.media(QStringLiteral("/admin/v/2/p/x.mp4"))});
        QCOMPARE(label(w, "Label1"), u("播放中：【%1】 x.mp4").arg(id));
    }

    // The TV player plays a title whose address holds the banner: its caption is that address,
    // which ends music mode like any other title it plays.
    void tvAddressHoldingTheBannerEndsMusicMode()
    {
        ServerData s;
        s.video(QStringLiteral("v.mp4"), s.avTag, "2026-01-01 08:00:00");
        auto [w, player] = s.open<VideoWindow>(VideoKind::av2());
        const QString banner = s.t.ctx->text(ConfigText::MusicModeBanner);
        s.openCatalogueBeside([&](CatalogueFixture &catalogue) {
            catalogue.addArticle(u("横幅"), banner + QStringLiteral(".mp4"), s.media(),
                                 QStringLiteral("2026-01-03 08:00:00"));
        });
        TvPlayerWindow tv(*s.t.ctx, std::make_unique<ScriptedPlayer>());
        tv.load();
        click(w, "Command3"); // 热点: music mode
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/fujianfiles/p/v.mp4")));
        tv.onPlayClicked();
        QVERIFY(s.t.ctx->musicCaption.text().contains(banner));
        w->onPlayClicked();
        QCOMPARE(player->played.last(), s.media(QStringLiteral("/admin/v/2/p/v.mp4")));
    }

    // A click on the row that was current before the list ran past its end makes it current
    // again, and 播放 plays it.
    void clickAfterTheEndMakesTheRowCurrent()
    {
        ServerData s;
        auto [w, player] = s.open<ServerDataWindow>();
        w->dataControl().setCurrentRow(1);
        w->dataControl().moveNext(); // the last row
        w->onPlayClicked();
        player->state = PlayState::Ended;
        w->onTimer(); // past the end
        QVERIFY(w->dataControl().eof());
        QTableView &grid = w->grid();
        const QModelIndex last = grid.model()->index(2, grid.horizontalHeader()->logicalIndex(0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(last).center());
        QCOMPARE(w->dataControl().currentRow(), 2);
        player->played.clear();
        click(w, "Command1");
        QCOMPARE(player->played,
                 QStringList{s.media(QStringLiteral("/music_tessavane_com/p.mp3"))});
    }

    // The buttons that open other windows, the upload button once a featured entry is chosen.
    // Of the video windows only v318 has a button for av2.
    void windowButtonsShowTheirWindows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("v318 av2") << WindowName::V318Video << "Command9" << WindowName::Av2Video;
        QTest::newRow("v318 settings")
            << WindowName::V318Video << "Command10" << WindowName::Settings;
        QTest::newRow("v318 upload")
            << WindowName::V318Video << "Command6" << WindowName::VideoUpload;
        QTest::newRow("av2 settings")
            << WindowName::Av2Video << "Command10" << WindowName::Settings;
        QTest::newRow("av2 upload")
            << WindowName::Av2Video << "Command6" << WindowName::VideoUpload;
        QTest::newRow("server data settings")
            << WindowName::ServerData << "Command10" << WindowName::Settings;
        QTest::newRow("server data upload")
            << WindowName::ServerData << "Command6" << WindowName::ServerUpload;
        QTest::newRow("server data music upload")
            << WindowName::ServerData << "Command8" << WindowName::MusicUpload;
    }
    void windowButtonsShowTheirWindows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(QString, window);
        ServerData s;
        int built = 0;
        s.t.ctx->windows.add(window, [&built] {
            ++built;
            return new SiteWindow;
        });
        PlayerWindow *w = nullptr;
        if (kind == WindowName::V318Video) {
            s.categories(1073, 1);
            w = s.open<VideoWindow>(VideoKind::v318()).first;
            QTRY_COMPARE(caption(w, "Command9"), QStringLiteral("av2"));
        } else if (kind == WindowName::Av2Video) {
            s.directory(u("公开资料"));
            w = s.open<VideoWindow>(VideoKind::av2()).first;
            QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Command9")));
        } else {
            s.categories(993, 1);
            w = s.open<ServerDataWindow>().first;
        }
        QTest::mouseClick(w->featuredButton(0), Qt::LeftButton); // readies the upload button
        click(w, button.toLatin1().constData());
        click(w, button.toLatin1().constData());
        QVERIFY2(s.t.dialogs.shown.isEmpty(), qPrintable(s.t.dialogs.messages().join('\n')));
        QCOMPARE(built, 1); // the second click only brings it to the front
        QVERIFY(s.t.ctx->windows.find(window)->isVisible());
    }
};

QTEST_MAIN(TestServerDataPlayers)
#include "tst_serverdataplayers.moc"
