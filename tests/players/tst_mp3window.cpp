// The my-music window: its list and search, the network play and advance, the local play list
// on real files, the upload page in its tab, and how the TV player opens it.
#include "catalogue/ConnectionString.h"
#include "platform/BrowserControl.h"
#include "platform/DriveC.h"
#include "players/DataControl.h"
#include "players/LocalPlayList.h"
#include "players/Mp3Window.h"
#include "players/PlayerWindow.h"
#include "support/Capabilities.h"
#include "support/Lists.h"
#include "support/MusicSite.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <unistd.h>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Music = MusicSite;

// Compared whole, after the server's base, with uploadAddress(), and awaited as a request by the
// upload tab's test, so it starts with a slash and keeps the query exactly as the window builds
// it.
const QString kUploadPath =
    u"/cloud_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tessavane_com|yccloudiis_mp3_tessavane_com|6818"_s;

// Real audio files in a temporary folder.
struct AudioFolder
{
    // Takes the folder and its files away when the struct goes out of scope, so an AudioFolder has
    // to live as long as the test plays or lists from it.
    QTemporaryDir dir;
    // The names are copies of the same short.mp3 whatever their extension: the notes.txt of a
    // later test differs from the songs by its name alone.
    explicit AudioFolder(const QStringList &names)
    {
        const QString source = qEnvironmentVariable("SITE_TESTDATA") + u"/short.mp3"_s;
        for (const QString &n : names)
            QFile::copy(source, dir.filePath(n));
    }
    // Native separators, because the result is compared with the play list's paths and the
    // player's address, which are in that form.
    QString path(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
};

void showLocalTab(Mp3Window *w)
{
    // The tab with File1 and List1. It has to be the shown one before a mouse click is sent to
    // either list, since the clicks go by the items' places on screen.
    w->findChild<QTabWidget *>(u"SSTab1"_s)->setCurrentIndex(2);
}

// Adds a file the way a user does. The name has to match exactly one item, so "trail.mp3" does not
// also find "trail.mp3 ". The item is scrolled into view first because visualItemRect() counts
// from the visible part, and a click outside it would hit nothing. It returns void because
// QVERIFY2 leaves the function it stands in with a bare return.
void clickFile(Mp3Window *w, const QString &name)
{
    showLocalTab(w);
    auto *files = w->findChild<QListWidget *>(u"File1"_s);
    const QList<QListWidgetItem *> items = files->findItems(name, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(name));
    files->scrollToItem(items[0]);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(items[0]).center());
}

// Clicks a row of the play list. It neither shows the tab nor scrolls: the caller has been through
// clickFile() or showLocalTab() before, and the row must be in view.
void clickEntry(Mp3Window *w, int row)
{
    auto *list = w->findChild<QListWidget *>(u"List1"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// Waits up to ten seconds with events running. Ended counts too, because a short file can start
// and finish between two looks at the state, and waiting for Playing alone would then time out.
bool playsOrEnded(MediaPlayer &p)
{
    return QTest::qWaitFor(
        [&] { return p.playState() == PlayState::Playing || p.playState() == PlayState::Ended; },
        10000);
}

} // namespace

// The cases build their own MusicSite, so lists, settings and dialogs do not carry over from one
// to the next. What the process has loaded does, which is why the order of the slots matters: Qt
// Test runs them as declared.
class TestMp3Window : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: opening the window and playing music leave the browser engine unloaded.
    void loadShowsTheMusicListWithoutTheBrowserEngine()
    {
        Music m;
        // false asks for the real player instead of the scripted one, so playing here goes through
        // the actual media engine.
        m.open(false);
        QCOMPARE(m.window->windowTitle(), m.s.server.base());
        QCOMPARE(m.gridTitles(), (QStringList{u"茉莉花"_s, u"梁祝"_s, u"春江花月夜"_s}));
        // The first row is current without any click, so the play button has a song to act on as
        // soon as the list is in.
        QCOMPARE(m.window->dataControl().field(u"title"_s).toString(), u"茉莉花"_s);
        auto *lists = m.child<QComboBox>(u"do1"_s);
        QCOMPARE(lists->count(), 2);
        QCOMPARE(lists->itemText(0), u"全部歌曲"_s);
        QCOMPARE(lists->itemText(1), u"我自己上传的"_s);
        QCOMPARE(lists->currentText(), u"全部歌曲"_s);
        // The second box is expected to exist in the same frame as the first, but to stay empty.
        auto *second = m.child<QComboBox>(u"do2"_s);
        QVERIFY(second);
        QCOMPARE(second->count(), 0);
        QCOMPARE(second->parent(), m.child<QWidget>(u"Frame2"_s));
        QCOMPARE(lists->parent(), m.child<QWidget>(u"Frame2"_s));
        QCOMPARE(m.window->uploadAddress(), m.s.server.base() + kUploadPath);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        QCOMPARE(m.window->player().url(), m.song(u"music_tessavane_com/b.mp3"_s));
        // Asked after the play, so that playing is covered as well, and in three ways: the window
        // has made no browser control, the module is not loaded, and no part of the engine is
        // reported as mapped. Once the upload tab's test has run, the module checks could not
        // hold.
        QVERIFY(!m.window->browser());
        QVERIFY(!browserModuleLoaded());
        QCOMPARE(mappedWebEngine(), QString());
        // Loading starts the advance by itself. Most cases below stop this timer and call
        // onTimer() by hand, so that no tick of its own falls between two checks.
        QVERIFY(m.window->timer()->isActive());
    }

    // An empty message column means that no dialog may appear at all. Only a search without a word
    // speaks up, and it leaves the full list in place; a word that matches nothing empties the
    // list silently.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("message");
        const QStringList all{u"茉莉花"_s, u"梁祝"_s, u"春江花月夜"_s};
        QTest::newRow("spaces only") << u"   "_s << all << u"no data!"_s;
        QTest::newRow("empty") << QString() << all << u"no data!"_s;
        // Trimmed, the word is in 茉莉花 and 春江花月夜 but not in 梁祝, so two of the three songs remain.
        // With its blanks kept it would match none of them.
        QTest::newRow("trimmed word")
            << u"  花 "_s << QStringList{u"茉莉花"_s, u"春江花月夜"_s} << QString();
        // This title is not in the list the window opens with: the search reaches further than the
        // list of songs.
        QTest::newRow("video entries too")
            << u"西湖"_s << QStringList{u"西湖春景（视频）"_s} << QString();
        QTest::newRow("nothing found") << u"没有这首"_s << QStringList() << QString();
        // Read as part of the query, "or 1=1" would bring back rows; taken as text it is in no
        // title, so the list is empty.
        QTest::newRow("quote stays text") << u"' or 1=1 --"_s << QStringList() << QString();
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(QString, message);
        Music m;
        m.open();
        m.search(text);
        QCOMPARE(m.gridTitles(), titles);
        QCOMPARE(m.s.t.dialogs.messages(),
                 message.isEmpty() ? QStringList() : QStringList{message});
    }

    void enterSearchesAndAllSongsListsAgain()
    {
        Music m;
        m.open();
        auto *text = m.child<QLineEdit>(u"Text1"_s);
        text->setText(u"梁"_s);
        QTest::keyClick(text, Qt::Key_Return);
        // The list is filled after the key press has been handled, so the grid may be read only
        // once the window's lists are in.
        QVERIFY(waitForLists(m.window));
        QCOMPARE(m.gridTitles(), QStringList{u"梁祝"_s});
        QCOMPARE(text->text(), u"梁"_s);
        auto *lists = m.child<QComboBox>(u"do1"_s);
        // "我自己上传的" changes nothing; "全部歌曲" lists every song again.
        lists->setCurrentIndex(1);
        // setCurrentIndex() from code does not send activated(), which Qt keeps for a user's
        // choice, so the test sends it itself.
        emit lists->activated(1);
        QVERIFY(waitForLists(m.window));
        QCOMPARE(m.gridTitles(), QStringList{u"梁祝"_s});
        lists->setCurrentIndex(0);
        emit lists->activated(0);
        QVERIFY(waitForLists(m.window));
        QCOMPARE(m.gridTitles(), (QStringList{u"茉莉花"_s, u"梁祝"_s, u"春江花月夜"_s}));
    }

    void playShowsTheSongAndItsUploadTime()
    {
        Music m;
        m.open();
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        // The address is made from the music link and the row's path. The scripted player records
        // what it is given, so the whole list is compared and a second play would show.
        QCOMPARE(m.scripted->played, QStringList{m.song(u"music_tessavane_com/b.mp3"_s)});
        QCOMPARE(m.scripted->state, PlayState::Playing);
        QCOMPARE(m.label(u"Label4"_s), u"茉莉花"_s);
        QCOMPARE(m.label(u"Label7"_s), u"2024-05-03 20:00:00"_s);

        // A search row has no upload time: its added time shows, not the last song's time.
        m.search(u"西湖"_s);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        // The video's address comes out under tv/, not under the folder of the songs.
        QCOMPARE(m.scripted->played.last(), m.song(u"tv/west.mp4"_s));
        QCOMPARE(m.label(u"Label4"_s), u"西湖春景（视频）"_s);
        QCOMPARE(m.label(u"Label7"_s), u"2024-02-02 10:00:00"_s);

        QTest::mouseClick(m.child<QPushButton>(u"Command8"_s), Qt::LeftButton);
        QCOMPARE(m.scripted->state, PlayState::Paused);
    }

    void advanceMovesOverTheNetworkList()
    {
        Music m;
        m.open();
        // From here only the calls to onTimer() below move the list. Its rows are b, c, a in that
        // order, with b current.
        m.window->timer()->stop();
        ScriptedPlayer &p = *m.scripted;
        const QString b = m.song(u"music_tessavane_com/b.mp3"_s);
        const QString c = m.song(u"music_tessavane_com/c.mp3"_s);
        const QString a = m.song(u"music_tessavane_com/a.mp3"_s);

        m.window->onTimer(); // never played: nothing to act on
        QVERIFY(p.played.isEmpty());

        // The state is set by hand although b was never played. The tick goes by the state and the
        // current row, so it moves from b to c.
        p.state = PlayState::Ended;
        m.window->onTimer();
        QCOMPARE(p.played, QStringList{c});
        // A paused title is the user's wish, not an end: the tick leaves it alone.
        p.state = PlayState::Paused;
        m.window->onTimer();
        QCOMPARE(p.played.size(), 1);

        // With the repeat ticked the ended title is played again instead of the next row. The last
        // address was c before this too; the count of three further down shows that it really was
        // played twice.
        m.child<QCheckBox>(u"Check1"_s)->setChecked(true);
        p.state = PlayState::Ended;
        m.window->onTimer();
        QCOMPARE(p.played.last(), c);
        m.child<QCheckBox>(u"Check1"_s)->setChecked(false);

        // A stopped title moves the list on like an ended one, here from c to a, the last row.
        p.state = PlayState::Stopped;
        m.window->onTimer();
        QCOMPARE(p.played.last(), a);
        // Past the last row one tick plays nothing, the next starts at the top.
        p.state = PlayState::Ended;
        m.window->onTimer();
        // Three plays so far: c, c again by the repeat, and a. The tick past the end added none,
        // but left the list at eof, from where the next tick goes back to b.
        QCOMPARE(p.played.size(), 3);
        QVERIFY(m.window->dataControl().eof());
        m.window->onTimer();
        QCOMPARE(p.played.last(), b);

        // A local file that ends hands over to the network list.
        AudioFolder files({u"x.mp3"_s});
        m.window->localList().setFolder(files.dir.path());
        clickFile(m.window, u"x.mp3"_s);
        QCOMPARE(p.played.last(), files.path(u"x.mp3"_s));
        // Ready hands over like Ended and Stopped. The list stood on b when the local file was
        // clicked and did not move meanwhile, so c is next.
        p.state = PlayState::Ready;
        m.window->onTimer();
        QCOMPARE(p.played.last(), c);
    }

    void emptyListNeitherPlaysNorMoves()
    {
        Music m;
        m.open();
        m.window->timer()->stop();
        m.search(u"没有这首"_s);
        AudioFolder files({u"x.mp3"_s});
        m.window->localList().setFolder(files.dir.path());
        // The local file gives the player a title, so the ticks below do not stay idle merely
        // because nothing was ever played.
        clickFile(m.window, u"x.mp3"_s);
        // The click on the file has already been recorded as a play; from here on the record must
        // stay empty.
        m.scripted->played.clear();
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        // The three states that move the list on in advanceMovesOverTheNetworkList(). With no row
        // to go to, none of them may play anything or replay the local file.
        for (PlayState state : {PlayState::Ended, PlayState::Stopped, PlayState::Ready}) {
            m.scripted->state = state;
            m.window->onTimer();
        }
        QVERIFY(m.scripted->played.isEmpty());
    }

    void firstLocalFilePlaysAtOnceLaterOnesAppend()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        Music m;
        m.open(false);
        m.window->timer()->stop();
        AudioFolder files({u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s, u"notes.txt"_s});
        LocalPlayList &list = m.window->localList();
        list.setFolder(files.dir.path());
        auto *fileList = m.child<QListWidget>(u"File1"_s);
        // The folder is listed without a look at the extension, so notes.txt counts as well.
        QCOMPARE(fileList->count(), 4); // every file of the folder

        // The play list is empty, so this click adds the file, selects it and plays it in one go.
        clickFile(m.window, u"a.mp3"_s);
        QCOMPARE(list.names(), QStringList{u"a.mp3"_s});
        QCOMPARE(list.paths(), QStringList{files.path(u"a.mp3"_s)});
        QCOMPARE(list.selectedIndex(), 0);
        QCOMPARE(m.label(u"Label4"_s), u"a.mp3"_s);
        QCOMPARE(m.window->player().url(), files.path(u"a.mp3"_s));
        QVERIFY(playsOrEnded(m.window->player()));

        // With an entry already there, further files only join the end: selection and player stay
        // on a.mp3.
        clickFile(m.window, u"b.mp3"_s);
        clickFile(m.window, u"c.mp3"_s);
        QCOMPARE(list.names(), (QStringList{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s}));
        QCOMPARE(list.selectedIndex(), 0);
        QCOMPARE(m.window->player().url(), files.path(u"a.mp3"_s));

        clickEntry(m.window, 2);
        QCOMPARE(list.selectedIndex(), 2);
        QCOMPARE(m.label(u"Label4"_s), u"c.mp3"_s);
        QCOMPARE(m.window->player().url(), files.path(u"c.mp3"_s));
        QVERIFY(playsOrEnded(m.window->player()));
    }

    // A click plays the clicked entry, whether it was selected already or not, and only once.
    void clickOnALocalEntryPlaysItSelectedOrNot()
    {
        Music m;
        m.open();
        m.window->timer()->stop();
        AudioFolder files({u"a.mp3"_s, u"b.mp3"_s});
        m.window->localList().setFolder(files.dir.path());
        clickFile(m.window, u"a.mp3"_s);
        clickFile(m.window, u"b.mp3"_s);
        ScriptedPlayer &p = *m.scripted;
        // b.mp3 was only appended, so the record starts with the single play of a.mp3.
        QCOMPARE(p.played, QStringList{files.path(u"a.mp3"_s)});
        // Set by hand so that Playing after the next click can only come from a fresh play.
        p.state = PlayState::Stopped;

        clickEntry(m.window, 0); // already selected
        QCOMPARE(p.played, QStringList(2, files.path(u"a.mp3"_s)));
        QCOMPARE(p.state, PlayState::Playing);
        // This click changes the selection and also is a click on an entry. The count of three
        // shows that the two together play the file once: a, a, b.
        clickEntry(m.window, 1);
        QCOMPARE(p.played.size(), 3);
        QCOMPARE(p.played.last(), files.path(u"b.mp3"_s));
        // The same entry again, now selected: a, a, b, b.
        clickEntry(m.window, 1);
        QCOMPARE(p.played.size(), 4);
        QCOMPARE(p.played.last(), files.path(u"b.mp3"_s));
        QCOMPARE(m.label(u"Label4"_s), u"b.mp3"_s);
    }

    // When the address of a row cannot be had, the player keeps its title and the song's name
    // keeps showing it: the labels never tell of a song that is not the one playing. The
    // upload-time line says why the row does not play.
    void aRowThatCannotBePlayedSaysWhyAndLeavesThePlayerAsItWas_data()
    {
        // Two ways to lose the address while the list stays on screen: the row with the music link
        // is removed, or the catalogue's file is no longer at its path.
        QTest::addColumn<bool>("catalogueGone");
        QTest::newRow("music link gone") << false;
        QTest::newRow("catalogue moved away") << true;
    }
    void aRowThatCannotBePlayedSaysWhyAndLeavesThePlayerAsItWas()
    {
        QFETCH(bool, catalogueGone);
        Music m;
        m.open();
        m.window->timer()->stop();
        ScriptedPlayer &p = *m.scripted;
        const QString b = m.song(u"music_tessavane_com/b.mp3"_s);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        QCOMPARE(p.played, QStringList{b});
        // progress() stands for a title that really plays, so b then ends as a song that was heard
        // and not as one that failed.
        p.progress();
        p.state = PlayState::Ended;

        // The new name only adds an ending, so the file stays in its folder and can be renamed
        // back further down.
        const QString away = m.s.cat.path() + u".away"_s;
        if (catalogueGone) {
            // Windows moves no file that is open, and the catalogue is open.
            if (!QFile::rename(m.s.cat.path(), away))
                QSKIP("this system does not move a file that is open");
        } else {
            m.s.cat.removeClassRow(ClassRow::MusicSite);
        }
        m.window->onTimer(); // the advance moves to the next row
        // The list has moved although the row cannot play, so the click below tries 梁祝 once more
        // and not 茉莉花.
        QCOMPARE(m.window->dataControl().field(u"title"_s).toString(), u"梁祝"_s);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        // Neither the tick nor the click reached the player: the address is needed before the
        // player is touched, and without it b stays there, ended.
        QCOMPARE(p.played, QStringList{b});
        QCOMPARE(p.url(), b);
        QCOMPARE(p.state, PlayState::Ended); // the old song is not played again
        QCOMPARE(m.label(u"Label4"_s), u"茉莉花"_s);
        const QString why = m.label(u"Label7"_s);
        const QString prefix = u"无法播放：读不到音乐网站的地址（"_s;
        // The text in the bracket differs with the cause and is not compared. More than four
        // characters have to follow the opening bracket, so an empty reason would fail.
        QVERIFY2(why.startsWith(prefix) && why.size() > prefix.size() + 4, qPrintable(why));
        QVERIFY(m.s.t.dialogs.shown.isEmpty());

        // Undoes the loss, whichever it was. The list still stands on 梁祝, so the next click plays
        // c.mp3 without the window being loaded again.
        if (catalogueGone)
            QVERIFY(QFile::rename(away, m.s.cat.path()));
        else
            m.s.cat.setClassLink(ClassRow::MusicSite, m.s.server.base());
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        QCOMPARE(p.played.last(), m.song(u"music_tessavane_com/c.mp3"_s));
        QCOMPARE(m.label(u"Label4"_s), u"梁祝"_s);
        // The reason goes once the song plays.
        QCOMPARE(m.label(u"Label7"_s), why);
        // Starting c.mp3 was not enough to clear the reason. It gives way to the upload time at
        // the first tick after the title has made progress.
        p.progress();
        m.window->onTimer();
        QCOMPARE(m.label(u"Label7"_s), u"2024-05-02 20:00:00"_s);
    }

    // A list longer than one fetch stays shown while the settings are saved.
    void aLongListShownLetsTheSettingsBeSaved()
    {
        Music m;
        // The 300 rows are added within one transaction, as a single change to the catalogue.
        m.s.cat.exec(u"begin"_s);
        for (int i = 0; i < 300; ++i)
            m.song(u"歌%1"_s.arg(i), u"music_tessavane_com/%1.mp3"_s.arg(i),
                   u"2023-01-01 00:00:00"_s);
        m.s.cat.exec(u"commit"_s);
        m.s.t.writeSettings("127.0.0.1|" + m.s.server.base().toUtf8() + "\r\n");
        m.open();
        m.window->timer()->stop();
        // The condition the case is about: rows are still unread, so the list's query is
        // unfinished while the settings are written to the same catalogue.
        QVERIFY(m.window->dataControl().model()->canFetchMore());

        SiteWindow *settings = m.s.t.ctx->windows.show(WindowName::Settings);
        QVERIFY(settings);
        settings->findChild<QLineEdit *>(u"Text9"_s)->setText(u"http://127.0.0.1:1/media"_s);
        m.s.t.dialogs.clear();
        // Queued before the click, because the question is asked while the click is being handled.
        m.s.t.dialogs.questionAnswers.enqueue(Dialogs::Answer::Ok);
        QTest::mouseClick(settings->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
        QVERIFY2(m.s.t.dialogs.messages().contains(u"系统设置成功!!!!!"_s),
                 qPrintable(m.s.t.dialogs.messages().join(u'\n')));
        QCOMPARE(m.s.cat.classLink(ClassRow::MediaBaseUrl).toString(),
                 u"http://127.0.0.1:1/media"_s);
        // The list is still there to play from.
        QCOMPARE(m.gridTitles().size(), m.window->dataControl().model()->rowCount());
        // Still true after the save, so it went through beside the unfinished list and not because
        // the rest had been fetched.
        QVERIFY(m.window->dataControl().model()->canFetchMore());
    }

    void removeLocalEntry_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("plays"); // empty: stopped with the message
        // The rows show the rule: the entry that moves up into the removed one's place plays next.
        // Without index 1, c.mp3 moves from 2 to 1 and plays. After the last entry there is none
        // to move up, so the first one, a.mp3, plays rather than its neighbour b.mp3.
        QTest::newRow("last of three") << 3 << 2 << QStringList{u"a.mp3"_s, u"b.mp3"_s} << "a.mp3";
        QTest::newRow("middle of three")
            << 3 << 1 << QStringList{u"a.mp3"_s, u"c.mp3"_s} << "c.mp3";
        QTest::newRow("first of three") << 3 << 0 << QStringList{u"b.mp3"_s, u"c.mp3"_s} << "b.mp3";
        QTest::newRow("only entry") << 1 << 0 << QStringList() << "";
        // -1 stands for no selection. The button answers with the same message as after the only
        // entry has gone.
        QTest::newRow("empty list") << 0 << -1 << QStringList() << "";
    }
    void removeLocalEntry()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        QFETCH(int, entries);
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        QFETCH(QString, plays);
        Music m;
        m.open(false);
        m.window->timer()->stop();
        AudioFolder files({u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s});
        LocalPlayList &list = m.window->localList();
        list.setFolder(files.dir.path());
        const QStringList names{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s};
        for (int i = 0; i < entries; ++i)
            clickFile(m.window, names[i]);
        showLocalTab(m.window);
        // Index 0 needs no click, since the first file added is selected already, and an empty
        // list has no entry to click.
        if (selected > 0) clickEntry(m.window, selected);

        QTest::mouseClick(m.child<QToolButton>(u"Image3"_s), Qt::LeftButton);
        QCOMPARE(list.names(), left);
        if (plays.isEmpty()) {
            QCOMPARE(m.s.t.dialogs.messages(), QStringList{u"没有选择项目或者没有歌曲了！！！"_s});
            // Looked at only when something had been added: with an empty list nothing was ever
            // played, so there is nothing to have stopped.
            if (entries > 0) QCOMPARE(m.window->player().playState(), PlayState::Stopped);
            return;
        }
        QVERIFY(m.s.t.dialogs.messages().isEmpty());
        // For the middle case the list left is a, c and c.mp3 plays, so index 1 is expected. The
        // list's own index and the row marked in List1 have to agree.
        QCOMPARE(list.selectedIndex(), left.indexOf(plays));
        QCOMPARE(m.child<QListWidget>(u"List1"_s)->currentRow(), left.indexOf(plays));
        QCOMPARE(m.label(u"Label4"_s), plays);
        QCOMPARE(m.window->player().url(), files.path(plays));
        QVERIFY(playsOrEnded(m.window->player()));
    }

    void folderAtTheFileSystemRoot()
    {
        // A folder that already ends in a slash, such as / or C:/, gets no second one, while
        // /music needs one put in.
        QCOMPARE(localFilePath(u"/"_s, u"a.mp3"_s), QDir::toNativeSeparators(u"/a.mp3"_s));
        QCOMPARE(localFilePath(u"/music"_s, u"a.mp3"_s),
                 QDir::toNativeSeparators(u"/music/a.mp3"_s));
        QCOMPARE(localFilePath(u"C:/"_s, u"a.mp3"_s), QDir::toNativeSeparators(u"C:/a.mp3"_s));

        Music m;
        m.open();
        LocalPlayList &list = m.window->localList();
        list.setDrive(QDir::rootPath());
        QCOMPARE(list.folder(), QDir::rootPath());
        QCOMPARE(m.child<QListWidget>(u"File1"_s)->count(),
                 int(QDir::root().entryList(QDir::Files).size()));
        // No such file has to exist: the name goes into the empty list and plays at once, and the
        // scripted player only records the path.
        list.addFile(u"song.mp3"_s);
        const QString atRoot = QDir::toNativeSeparators(QDir::rootPath() + u"song.mp3"_s);
        QCOMPARE(list.paths(), QStringList{atRoot});
        QCOMPARE(m.scripted->played, QStringList{atRoot});
    }

    // The drive list holds the root, the home folder and media mounted for the user; not the
    // machine's other mount points.
    void driveListHoldsWhatAUserCallsADrive()
    {
        // Some entries look like drives but are not wanted: /home has a partition of its own, yet
        // only the user's folder in it is listed; /mnt/tools lies in the right place but is a
        // tmpfs; the USB stick is mounted twice and may appear once.
        const QList<Volume> mounts{
            {u"/"_s, "/dev/sda2", "ext4"},
            {u"/proc"_s, "proc", "proc"},
            {u"/dev/shm"_s, "tmpfs", "tmpfs"},
            {u"/etc/hosts"_s, "/dev/sda2", "ext4"},
            {u"/usr/share/fonts"_s, "/dev/sda2", "ext4"},
            {u"/boot/efi"_s, "/dev/sda1", "vfat"},
            {u"/snap/core/17"_s, "/dev/loop3", "squashfs"},
            {u"/home"_s, "/dev/sda3", "ext4"},
            {u"/run/media/ann/DISK"_s, "/dev/sdc1", "exfat"},
            {u"/media/ann/USB STICK"_s, "/dev/sdb1", "vfat"},
            {u"/mnt/share"_s, "nas:/music", "nfs4"},
            {u"/mnt/tools"_s, "tmpfs", "tmpfs"},
            {u"/media/ann/USB STICK"_s, "/dev/sdb1", "vfat"},
        };
        // The root and the home folder come first, then the media by path: /run/media comes last
        // here although it precedes the other two in the input.
        QCOMPARE(userDrives(mounts, u"/home/ann"_s),
                 (QStringList{u"/"_s, u"/home/ann"_s, u"/media/ann/USB STICK"_s, u"/mnt/share"_s,
                              u"/run/media/ann/DISK"_s}));
        // The root is offered even when no mounts are known, and once only when it is the home
        // folder too.
        QCOMPARE(userDrives({}, u"/"_s), QStringList{u"/"_s});
        if (DriveC::isWindows())
            QSKIP("Windows has drive letters: tst_windows checks the box against GetLogicalDrives");

        Music m;
        m.open();
        auto *drives = m.child<QComboBox>(u"Drive1"_s);
        QStringList shown;
        for (int i = 0; i < drives->count(); ++i)
            shown << drives->itemText(i);
        QCOMPARE(shown.value(0), QDir::rootPath());
        QVERIFY(shown.contains(QDir::homePath()));
        // The mounts of the machine running the test are unknown, so the paths are checked by
        // where they lie and not against a fixed list.
        for (const QString &d : shown) {
            QVERIFY2(d == QDir::rootPath() || d == QDir::homePath() || d.startsWith(u"/media/"_s) ||
                         d.startsWith(u"/run/media/"_s) || d.startsWith(u"/mnt/"_s),
                     qPrintable(d));
        }
        QVERIFY(!shown.contains(u"/proc"_s));
        QVERIFY(!shown.contains(u"/dev/shm"_s));
        // The root is first in the box, but the list opens on the home folder.
        QCOMPARE(m.window->localList().folder(), QDir::homePath());
    }

    // The file's own path plays: a name with a trailing blank is not its namesake without one,
    // and a name whose bytes are not valid text is listed and plays.
    void localFilesPlayFromTheirOwnPaths()
    {
        SITE_SKIP_UNLESS(whyNoTitlePlays());
        SITE_SKIP_UNLESS(whyNoUnixFileNames());
        Music m;
        m.open(false);
        m.window->timer()->stop();
        QTemporaryDir dir;
        const QString source = qEnvironmentVariable("SITE_TESTDATA") + u"/short.mp3"_s;
        // The real song has the blank at the end of its name, and plain text lies under the name
        // without it. If the blank were lost on the way, the text file would be opened and the
        // wait for Ended would fail.
        QVERIFY(QFile::copy(source, dir.filePath(u"trail.mp3 "_s)));
        QFile notMedia(dir.filePath(u"trail.mp3"_s));
        QVERIFY(notMedia.open(QIODevice::WriteOnly));
        notMedia.write("this is no song\n");
        notMedia.close();
        // The bytes ff and fe occur in no valid UTF-8, so the path is put together as bytes and
        // not as a QString.
        const QByteArray odd = QFile::encodeName(dir.path()) + "/song-\xff\xfe.mp3";
        // Qt cannot name this file to remove it with its folder.
        const auto removeOdd = qScopeGuard([&] { ::unlink(odd.constData()); });
        // The copy is made under a plain name, which Qt can write, and then renamed with the C
        // library, which takes the bytes as they are.
        QVERIFY(
            QFile::copy(source, QFile::decodeName(QFile::encodeName(dir.path())) + u"/tmp-odd"_s));
        QCOMPARE(
            std::rename(QFile::encodeName(dir.filePath(u"tmp-odd"_s)).constData(), odd.constData()),
            0);

        LocalPlayList &list = m.window->localList();
        list.setFolder(dir.path());
        auto *files = m.child<QListWidget>(u"File1"_s);
        // The two trail files and the odd one, which is listed although its name is not valid
        // text; tmp-odd is gone with the rename.
        QCOMPARE(files->count(), 3);

        clickFile(m.window, u"trail.mp3 "_s);
        QCOMPARE(list.paths(), QStringList{dir.filePath(u"trail.mp3 "_s)});
        // A title that cannot be played stops; only a played one reaches its end.
        QTRY_COMPARE_WITH_TIMEOUT(m.window->player().playState(), PlayState::Ended, 15000);
        QCOMPARE(m.window->player().errorText(), QString());

        // Found by the readable start of its name, since clickFile() would need the whole text.
        QListWidgetItem *oddItem = nullptr;
        for (int i = 0; i < files->count(); ++i) {
            if (files->item(i)->text().startsWith(u"song-"_s)) oddItem = files->item(i);
        }
        QVERIFY(oddItem);
        showLocalTab(m.window);
        files->scrollToItem(oddItem);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(oddItem).center());
        // The list already had an entry, so the file was only appended; the click on row 1 is what
        // plays it.
        QCOMPARE(list.names().size(), 2);
        clickEntry(m.window, 1);
        QCOMPARE(list.selectedIndex(), 1);
        // A title that cannot be played stops; only a played one reaches its end.
        QTRY_COMPARE_WITH_TIMEOUT(m.window->player().playState(), PlayState::Ended, 15000);
        QCOMPARE(m.window->player().errorText(), QString());
    }

    void settingsButtonOpensTheSettingsWindowAsADialog()
    {
        Music m;
        m.open();
        QAction *second = m.child<QToolBar>(u"Toolbar1"_s)->actions().at(1);
        second->trigger();
        SiteWindow *settings = m.s.t.ctx->windows.find(WindowName::Settings);
        QVERIFY(settings);
        QVERIFY(settings->isVisible());
        QCOMPARE(settings->windowModality(), Qt::ApplicationModal);
    }

    void uploadTabLoadsItsPageWhenFirstShown()
    {
        Music m;
        m.open();
        // The browser control is made by the first change to the tab, and the request seen by the
        // server shows that the page is really being loaded. This brings in the engine for the
        // rest of the process.
        QVERIFY(!m.window->browser());
        m.child<QTabWidget>(u"SSTab1"_s)->setCurrentIndex(Mp3Window::kUploadTab);
        QVERIFY(m.window->browser());
        QVERIFY(m.s.waitForRequest(kUploadPath));
    }

    void tvPlayerOpensTheWindowAndReportsAMissingLink()
    {
        Music m;
        // The music window is not opened by the test itself here, so the catalogue's connection
        // string is set by hand before the TV player loads.
        m.s.t.ctx->state.catalogueConnectionString =
            catalogueConnectionString(u"127.0.0.1"_s, QString());
        SiteWindow *tv = m.s.t.ctx->windows.show(WindowName::TvPlayer);
        QVERIFY(tv);
        // A click that comes while Load waits for its list runs after Load: the user's comes later.
        QVERIFY(waitForLists(qobject_cast<PlayerWindow *>(tv)));
        QTest::mouseClick(tv->findChild<QPushButton *>(u"Command3"_s), Qt::LeftButton);
        auto *mp3 = qobject_cast<Mp3Window *>(m.s.t.ctx->windows.find(WindowName::MyMusic));
        QVERIFY(mp3);
        QTRY_COMPARE(mp3->windowTitle(), m.s.server.base()); // once its list is in
        mp3->close();
        // A closed window leaves the registry a little later, hence the wait. It has to be gone
        // before the second click, or the check that no window was opened would find the old one.
        QTRY_VERIFY(!m.s.t.ctx->windows.find(WindowName::MyMusic));

        // Without the music link the window cannot load: a message, and the TV player stays.
        m.s.cat.removeClassRow(ClassRow::MusicSite);
        QTest::mouseClick(tv->findChild<QPushButton *>(u"Command3"_s), Qt::LeftButton);
        QVERIFY(!m.s.t.ctx->windows.find(WindowName::MyMusic));
        // Exactly one message over the whole case, so the first, successful opening gave none.
        QCOMPARE(m.s.t.dialogs.messages().size(), 1);
        QVERIFY(tv->isVisible());
    }
};

// Not QTEST_MAIN as in the other player tests, because the upload tab's case brings up the browser
// control.
SITE_BROWSER_TEST_MAIN(TestMp3Window)
#include "tst_mp3window.moc"
