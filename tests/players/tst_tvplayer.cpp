#include "catalogue/ConnectionString.h"
#include "platform/Ui.h"
#include "players/DataControl.h"
#include "players/TvPlayerWindow.h"
#include "support/TvSite.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace site;
using namespace site::test;

namespace {

const QString kOther = QStringLiteral("http://127.0.0.2:6818");

// A catalogue with TV-server videos, a video on another server, featured directories and the
// settings row.
struct Site : TvSite
{
    // The dates rise by one day a row, so newest first is the reverse of the order here: the
    // opening list is c, b, a. The number after the size is the directory the row belongs to,
    // matched by the ids given to addFeatured below.
    Site()
    {
        row(QStringLiteral("旧闻"), QStringLiteral("a.mp4"), QStringLiteral("2026-01-01 08:00:00"),
            QStringLiteral("5MB"), 3);
        // The null size tests the blank after 大小： in Label2. Being an mp3, the row is in the
        // opening list but in neither the count nor the MP4 list.
        row(QStringLiteral("歌曲"), QStringLiteral("b.mp3"), QStringLiteral("2026-01-02 08:00:00"),
            QVariant(), 3);
        // The newest playable row on the TV server, so it is the current row once the window
        // opens, and its entry number is 3.
        row(QStringLiteral("新闻"), QStringLiteral("c.mp4"), QStringLiteral("2026-01-03 08:00:00"),
            QStringLiteral("7MB"), 5);
        // Shares directory 3 with rows of the TV server, so a directory list that forgot to filter
        // by server would show it.
        row(QStringLiteral("别处"), QStringLiteral("d.mov"), QStringLiteral("2026-01-04 08:00:00"),
            QStringLiteral("1MB"), 3, kOther);
        // Not a playable kind: it turns up in the list of directory 3, where it comes first as the
        // newest row, and in no video list.
        row(QStringLiteral("文档"), QStringLiteral("e.txt"), QStringLiteral("2026-01-05 08:00:00"),
            QStringLiteral("1KB"), 3);
        catalogue.addFeatured(3, QStringLiteral("纪录片"));
        catalogue.addFeatured(5, QStringLiteral("新闻联播"));
        // No row belongs to directory 9; tests use its button to get an empty list.
        catalogue.addFeatured(9, QStringLiteral("空目录"));
        // Id 0 must not take a button. If it did, the fourth button would carry this title and the
        // check for unused buttons would fail.
        catalogue.addFeatured(0, QStringLiteral("不该出现"));
    }
    // "127.0.0.1:PORT", as the settings row holds it.
    QString tvIp() const { return tvServer.mid(7); }
};

} // namespace

class TestTvPlayer : public QObject
{
    Q_OBJECT
private slots:
    void loadFillsCaptionsListsAndCounts()
    {
        Site s;
        s.t.ctx->config.setText(ConfigText::TvBanner, QStringLiteral("演示电视"));
        s.t.ctx->config.setText(ConfigText::SiteName, QStringLiteral("127.0.0.1:6818"));
        s.open();
        QCOMPARE(s.window->windowTitle(),
                 QStringLiteral("演示电视 tvIP:[%1]  域名ip：127.0.0.1").arg(s.tvIp()));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("Text1"))->text(),
                 QStringLiteral("serverip:127.0.0.1"));
        QCOMPARE(s.caption(QStringLiteral("Command2")), QStringLiteral("127.0.0.1:6818"));
        // TV server only, mp4/mp3/mov only, newest first.
        QCOMPARE(s.gridTitles(), (QStringList{QStringLiteral("新闻"), QStringLiteral("歌曲"),
                                              QStringLiteral("旧闻")}));
        QCOMPARE(s.currentTitle(), QStringLiteral("新闻"));
        // The count arrives after Load; it leaves out mp3 and other servers.
        QTRY_COMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（2个）"));
        QCOMPARE(s.caption(QStringLiteral("Command7(0)")), QStringLiteral("纪录片"));
        QCOMPARE(s.caption(QStringLiteral("Command7(1)")), QStringLiteral("新闻联播"));
        QCOMPARE(s.caption(QStringLiteral("Command7(2)")), QStringLiteral("空目录"));
        // A directory without videos still gets a working button; having no rows is not a reason
        // to disable it.
        QVERIFY(s.child<QPushButton>(QStringLiteral("Command7(2)"))->isEnabled());
        for (int i = 3; i < TvPlayerWindow::kFeaturedButtons; ++i) {
            QPushButton *b = s.window->featuredButton(i);
            QCOMPARE(b->text(), QStringLiteral("敬请期待"));
            QVERIFY(!b->isEnabled());
        }
        // Uploading needs a target directory, so the button stays off until a featured directory
        // is chosen.
        QPushButton *upload = s.child<QPushButton>(QStringLiteral("Command6"));
        QCOMPARE(upload->text(), QStringLiteral("敬请期待"));
        QVERIFY(!upload->isEnabled());
        QCOMPARE(s.t.ctx->state.siteHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.label(QStringLiteral("Label1")), QStringLiteral("等待播放。。。"));
        QVERIFY(s.player->played.isEmpty()); // Load does not play
        // The timer runs from the start although nothing plays yet; it is what later notices that
        // a title has ended.
        QVERIFY(s.window->timer()->isActive());
        QCOMPARE(s.window->timer()->interval(), 1000);
    }

    void loadInsertsAMissingSettingsRow()
    {
        Site s;
        // Has to come before open(), as it is Load that looks for the row and inserts a new one.
        s.catalogue.exec(QStringLiteral("delete from Performance where ptype='tvip'"));
        s.open();
        QCOMPARE(s.catalogue
                     .scalar(QStringLiteral("select count(*) from Performance where ptype='tvip'"))
                     .toInt(),
                 1);
        // The inserted title is the bare host without a port, which is why it still matches rows
        // whose server address carries one.
        QCOMPARE(
            s.catalogue.scalar(QStringLiteral("select title from Performance where ptype='tvip'"))
                .toString(),
            QStringLiteral("127.0.0.1"));
        QCOMPARE(s.gridTitles().size(), 3); // "%127.0.0.1%" matches the TV server's rows
    }

    void noFeaturedDirectories()
    {
        Site s;
        // A featured directory is a Performance row with a title15, so this removes all of them
        // and leaves the videos in place.
        s.catalogue.exec(QStringLiteral("delete from Performance where title15 is not null"));
        s.open();
        for (int i = 0; i < TvPlayerWindow::kFeaturedButtons; ++i) {
            QCOMPARE(s.window->featuredButton(i)->text(), QStringLiteral("敬请期待"));
            QVERIFY(!s.window->featuredButton(i)->isEnabled());
        }
    }

    // Choosing a directory does four things at once: it fills the grid, marks its own button
    // green, turns the upload button on and publishes the upload category to the shared state. The
    // second click shows that the choice does not toggle off.
    void featuredClickListsTheDirectory()
    {
        Site s;
        s.open();
        for (int click = 0; click < 2; ++click) { // twice: same result
            QTest::mouseClick(s.window->featuredButton(0), Qt::LeftButton);
            // Every file of the directory on the TV server, whatever its kind.
            QCOMPARE(s.gridTitles(), (QStringList{QStringLiteral("文档"), QStringLiteral("歌曲"),
                                                  QStringLiteral("旧闻")}));
            // Equality with i == 0 checks both sides: button 0 is green and the others are not.
            for (int i = 0; i < TvPlayerWindow::kFeaturedButtons; ++i)
                QCOMPARE(backColour(s.window->featuredButton(i)) == kGreen, i == 0);
            QPushButton *upload = s.child<QPushButton>(QStringLiteral("Command6"));
            QVERIFY(upload->isEnabled());
            QCOMPARE(upload->text(), QStringLiteral("视频》上传！"));
            QCOMPARE(backColour(upload), kGreen);
            QCOMPARE(s.t.ctx->state.uploadCategoryId, QStringLiteral("3"));
            QCOMPARE(s.t.ctx->state.uploadCategoryTitle, QStringLiteral("  [纪录片] >> pid:3"));
            QCOMPARE(s.window->windowTitle(), s.tvIp());
        }
        QTest::mouseClick(s.window->featuredButton(2),
                          Qt::LeftButton); // the directory without videos
        QVERIFY(s.gridTitles().isEmpty());
        QVERIFY(backColour(s.window->featuredButton(2)) == kGreen);
        // An invalid colour means the button has no background of its own any more, so the old
        // mark was removed and not just repainted.
        QVERIFY(!backColour(s.window->featuredButton(0)).isValid());
        QCOMPARE(s.t.ctx->state.uploadCategoryId, QStringLiteral("9"));
        // An empty directory is a normal result and must not raise a message.
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    // The featured click comes first so that there is a choice to preserve. The MP4 click then
    // follows without waiting for the count that Load started, so two counts can overlap: the TV
    // server's gives 2 (c and a), all servers' gives 3 (c, a and d), and the caption must end at
    // 3.
    void allVideosListsEveryServer()
    {
        Site s;
        s.t.ctx->config.setText(ConfigText::RegistrationNotice, QStringLiteral("备案123"));
        s.open();
        QTest::mouseClick(s.window->featuredButton(1), Qt::LeftButton);
        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command5")), Qt::LeftButton);
        QCOMPARE(s.window->windowTitle(), QStringLiteral("正在播放MP4...（备案123）"));
        // Every server's count replaces the TV server's, even one still running.
        QTRY_COMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（3个）"));
        QVERIFY(s.t.ctx->counts.waitForDone(10000));
        // Whatever a finished count posted is delivered: none comes after the newest.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（3个）"));
        QCOMPARE(s.gridTitles(), (QStringList{QStringLiteral("别处"), QStringLiteral("新闻"),
                                              QStringLiteral("旧闻")}));
        // The featured choice stays as it was.
        QCOMPARE(backColour(s.window->featuredButton(1)), kGreen);
        QCOMPARE(s.t.ctx->state.uploadCategoryId, QStringLiteral("5"));
    }

    // The window is shown before its count is ready, and may be closed before it arrives.
    void countArrivesAfterTheWindowOrNotAtAll()
    {
        Site s;
        s.open();
        // Read straight after open(), while the design caption still stands, though the list is
        // already filled.
        QCOMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("MP4"));
        QCOMPARE(s.gridTitles().size(), 3);
        s.window->close(); // deleted on close, with its count pending
        // The window is deleted later, from the event loop; QTRY_VERIFY keeps the loop running
        // until the pointer reads null.
        QTRY_VERIFY(!s.window);
        // Lets the count finish and then delivers what it posted. A result that still reached for
        // the deleted window would show itself at this point.
        QVERIFY(s.t.ctx->counts.waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }

    void playShowsTheEntry()
    {
        Site s;
        s.open();
        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(s.player->played, QStringList{s.address(QStringLiteral("c.mp4"))});
        QCOMPARE(s.label(QStringLiteral("Label1")), QStringLiteral("播放中：【3】 新闻"));
        QCOMPARE(s.label(QStringLiteral("Label2")),
                 QStringLiteral("    上传时间：2026-01-03 08:00:00   大小：7MB"));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("3"));
        QCOMPARE(s.window->windowTitle(), s.address(QStringLiteral("c.mp4")));

        // Moves from 新闻 to 歌曲, the next older row. Its null size must appear as nothing after the
        // label, not as an error or as the previous row's 7MB.
        s.window->dataControl().moveNext(); // the row whose authorname is null
        s.window->onPlayClicked();
        QCOMPARE(s.label(QStringLiteral("Label2")),
                 QStringLiteral("    上传时间：2026-01-02 08:00:00   大小："));
    }

    // The entry the window shows goes to the context for the column page: the played row's
    // number, or what the user typed over it; nothing once the window is gone.
    void shownEntryIsPublishedWhileOpen()
    {
        Site s;
        s.open();
        QCOMPARE(s.t.ctx->tvPlayerEntry, QString());
        s.window->onPlayClicked();
        QCOMPARE(s.t.ctx->tvPlayerEntry, QStringLiteral("3"));
        auto *box = s.child<QLineEdit>(QStringLiteral("Text2"));
        // Without this the keys would be added to the 3 already there and give 317. Key events are
        // used because QLineEdit::setText does not emit textEdited, so it would not stand for a
        // user typing.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("17"));
        QCOMPARE(s.t.ctx->tvPlayerEntry, QStringLiteral("17"));
        s.window->close();
        QTRY_VERIFY(!s.window);
        QCOMPARE(s.t.ctx->tvPlayerEntry, QString());
    }

    // A player that fails to take the address must not keep the window from showing which entry
    // was asked for: Label1 and Text2 are filled in as on a normal play.
    void playSkipsAFailingStep()
    {
        Site s;
        s.open();
        s.player->failOnSetUrl = true;
        s.window->onPlayClicked();
        QVERIFY(s.player->played.isEmpty());
        QCOMPARE(s.label(QStringLiteral("Label1")), QStringLiteral("播放中：【3】 新闻"));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("3"));
    }

    void emptyListPlaysAndDownloadsNothing()
    {
        Site s;
        s.open();
        // Directory 9 has no rows, so there is no current row. The loop then goes through the
        // three states in which a tick would otherwise move on and play.
        s.window->onFeaturedClicked(2);
        for (PlayState state : {PlayState::Ended, PlayState::Stopped, PlayState::Ready}) {
            s.player->state = state;
            s.window->onTimer();
        }
        s.window->onPlayClicked();
        s.window->onDownloadClicked();
        QVERIFY(s.player->played.isEmpty());
        QVERIFY(s.t.starter.started.isEmpty());
        QCOMPARE(s.label(QStringLiteral("Label1")), QStringLiteral("等待播放。。。"));
    }

    // Gives the states in which a tick moves to the next row. A title the user stopped counts as
    // finished, whereas a paused or buffering one is left alone.
    void advanceActsOnlyWhenEndedStoppedOrReady_data()
    {
        QTest::addColumn<PlayState>("state");
        QTest::addColumn<bool>("moves");
        QTest::newRow("ended") << PlayState::Ended << true;
        QTest::newRow("stopped by the user") << PlayState::Stopped << true;
        QTest::newRow("ready") << PlayState::Ready << true;
        QTest::newRow("playing") << PlayState::Playing << false;
        QTest::newRow("paused") << PlayState::Paused << false;
        QTest::newRow("buffering") << PlayState::Buffering << false;
        QTest::newRow("nothing loaded yet") << PlayState::Undefined << false;
    }
    void advanceActsOnlyWhenEndedStoppedOrReady()
    {
        QFETCH(PlayState, state);
        QFETCH(bool, moves);
        Site s;
        s.open();
        s.window->onPlayClicked();
        // Set after the play, so that the tick sees this state whatever playing did to it. The
        // click makes one play; a tick that moves adds 歌曲 as the second.
        s.player->state = state;
        s.window->onTimer();
        QCOMPARE(s.currentTitle(), moves ? QStringLiteral("歌曲") : QStringLiteral("新闻"));
        QCOMPARE(s.player->played.size(), moves ? 2 : 1);
    }

    // Running off the end takes two ticks. With rows 0 to 2 and row 2 playing, the first tick
    // steps past the last row and plays nothing, and the second starts again at row 0, which is
    // 新闻.
    void advancePastTheEndIdlesOneTick()
    {
        Site s;
        s.open();
        s.window->dataControl().setCurrentRow(2); // the last row
        s.window->onPlayClicked();
        s.player->state = PlayState::Ended;
        s.window->onTimer();
        QVERIFY(s.window->dataControl().eof());
        QCOMPARE(s.player->played.size(), 1); // that tick plays nothing
        s.window->onTimer();
        QCOMPARE(s.currentTitle(), QStringLiteral("新闻"));
        QCOMPARE(s.player->played.last(), s.address(QStringLiteral("c.mp4")));
    }

    void repeatReplaysTheSameRow()
    {
        Site s;
        s.open();
        s.child<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
        s.window->onPlayClicked();
        for (PlayState state : {PlayState::Ended, PlayState::Stopped}) {
            s.player->state = state;
            s.window->onTimer();
        }
        // Three copies of one address: one from the click and one from each of the two ticks.
        // Without Check1 the ticks would have moved on to 歌曲.
        QCOMPARE(s.player->played, QStringList(3, s.address(QStringLiteral("c.mp4"))));
        QCOMPARE(s.currentTitle(), QStringLiteral("新闻"));
    }

    // The launches are recorded in click order, so entry 0 belongs to Command8 and entry 1 to
    // Command4. Command8 works on the current row, and nothing has to be played first.
    void commandLines()
    {
        Site s;
        s.open();
        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command8")), Qt::LeftButton);
        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command4")), Qt::LeftButton);
        QCOMPARE(s.t.starter.started.size(), 2);
        QCOMPARE(s.t.starter.started[0].commandLine,
                 QStringLiteral("explorer.exe ") + s.address(QStringLiteral("c.mp4")));
        QCOMPARE(s.t.starter.started[0].windowStyle, int(StyleMinimised));
        QCOMPARE(s.t.starter.started[1].commandLine,
                 QStringLiteral("explorer.exe http://127.0.0.1:6818/tv_tessavane_com/index2.asp"));
        QCOMPARE(s.t.starter.started[1].windowStyle, int(StyleMinimised));
    }

    void windowButtonsShowTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        // The literals fit the QString column because QTest turns a streamed const char pointer
        // into a QString.
        QTest::newRow("hub") << "Command2" << WindowName::Hub;
        QTest::newRow("my music") << "Command3" << WindowName::MyMusic;
        QTest::newRow("server data") << "Command9" << WindowName::ServerData;
        QTest::newRow("settings") << "Command10" << WindowName::Settings;
    }
    void windowButtonsShowTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        Site s;
        int built = 0;
        s.t.ctx->windows.add(window, [&built] {
            ++built;
            return new SiteWindow;
        });
        s.open();
        QTest::mouseClick(s.child<QPushButton>(button), Qt::LeftButton);
        QTest::mouseClick(s.child<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(built, 1); // the second click only brings it to the front
        QVERIFY(s.t.ctx->windows.find(window)->isVisible());
    }

    // With the catalogue gone, one click on MP4 gives one box: the count of a list that could
    // not be shown is not started. Once the catalogue is back the same button lists again.
    void oneFailedClickOneMessage()
    {
        Site s;
        const QString backup = s.catalogue.folder() + QStringLiteral("/backup.sqlite");
        // Copied before the window opens, while the catalogue is whole, because the original is
        // removed further down.
        QVERIFY(QFile::copy(s.catalogue.path(), backup));
        s.open();
        // Waits for Load's own count to finish. If it were still running when the file goes, the
        // caption and the messages checked below would depend on timing.
        QTRY_COMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（2个）"));
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QVERIFY(QFile::remove(s.catalogue.path()));

        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command5")), Qt::LeftButton);
        // One message is only proven once no count is left running and its posted events are
        // delivered; checking earlier could miss a second box.
        QVERIFY(s.t.ctx->counts.waitForDone(10000));
        QCoreApplication::processEvents();
        QCOMPARE(s.t.dialogs.messages().size(), 1);
        QVERIFY(s.t.dialogs.messages().first().startsWith(QStringLiteral("无法完成“MP4”")));
        QCOMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（2个）"));

        // QFile::copy does not overwrite an existing file, so this works because the catalogue was
        // removed above.
        QVERIFY(QFile::copy(backup, s.catalogue.path()));
        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command5")), Qt::LeftButton);
        QTRY_COMPARE(s.caption(QStringLiteral("Command5")), QStringLiteral("全部视频（3个）"));
        QCOMPARE(s.gridTitles(), (QStringList{QStringLiteral("别处"), QStringLiteral("新闻"),
                                              QStringLiteral("旧闻")}));
        QCOMPARE(s.t.dialogs.messages().size(), 1);
    }

    // With the catalogue gone under an open window, a list button reports it, nothing ends and
    // the timer goes on advancing.
    void catalogueRemovedWhileOpen()
    {
        Site s;
        s.open();
        // Makes the first entry in played, so the timer's later advance is visible as a second
        // one.
        s.window->onPlayClicked();
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QVERIFY(QFile::remove(s.catalogue.path()));

        QTest::mouseClick(s.child<QPushButton>(QStringLiteral("Command5")), Qt::LeftButton);
        QTest::mouseClick(s.window->featuredButton(0), Qt::LeftButton);
        // The list and featured buttons fail at once; the failed list starts no count.
        QVERIFY(s.t.ctx->counts.waitForDone(10000));
        QCoreApplication::processEvents();
        // One message for each button. The count would have added a third, and the filter below
        // names it to make sure it is not among these two.
        QCOMPARE(s.t.dialogs.messages().size(), 2);
        QVERIFY(s.t.dialogs.messages().first().startsWith(QStringLiteral("无法完成“MP4”")));
        QCOMPARE(s.t.dialogs.messages().filter(QStringLiteral("无法完成“全部视频计数”")).size(), 0);
        QVERIFY(s.window->isVisible());
        QVERIFY(s.window->timer()->isActive());
        QCOMPARE(s.gridTitles().size(), 3); // the list shown before stays

        s.player->state = PlayState::Ended;
        // Here the window's real timer does the work. It ticks every 1000 ms, so 3000 ms leaves
        // room for a late tick, and the next row comes from the list already in the grid.
        QTRY_COMPARE_WITH_TIMEOUT(s.player->played.size(), 2, 3000);
        QCOMPARE(s.currentTitle(), QStringLiteral("歌曲"));
    }
};

QTEST_MAIN(TestTvPlayer)
#include "tst_tvplayer.moc"
