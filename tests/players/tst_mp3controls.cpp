// The my-music window on the player core: a dead entry says why in the upload-time line and the
// advance moves on, five in a row stop it, the keys drive the network list, and the volume comes
// back on the next opening while the repeat tick opens unticked.
#include "platform/StateStore.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "players/DeadEntryGuard.h"
#include "players/LocalPlayList.h"
#include "players/Mp3Window.h"
#include "players/TvPlayerWindow.h"
#include "support/Lists.h"
#include "support/MusicSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace site;
using namespace site::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The window with its timer left to the test.
struct Music : MusicSite
{
    Mp3Window *openStill(bool scriptedPlayer = true)
    {
        open(scriptedPlayer);
        window->timer()->stop();
        return window;
    }
    void activate()
    {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QString address(const QString &name) const { return song(u"music_tessavane_com/"_s + name); }
    QString playing() const { return window->player().url().section(u'/', -1); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, Qt::Key(key), modifiers);
    }
};

// A local file of the play list, clicked into the empty list: it plays at once.
void playLocalFile(Mp3Window *w, const QString &folder, const QString &name)
{
    w->findChild<QTabWidget *>(u"SSTab1"_s)->setCurrentIndex(2);
    w->localList().setFolder(folder);
    w->localList().addFile(name);
}

} // namespace

class TestMp3Controls : public QObject
{
    Q_OBJECT
private slots:
    void aDeadSongSaysWhyAndTheAdvanceMovesOn()
    {
        Music m;
        m.openStill(false);
        QTest::mouseClick(m.child<QPushButton>(u"Command7"_s), Qt::LeftButton);
        QCOMPARE(m.playing(), u"b.mp3"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m.label(u"Label7"_s).startsWith(u"无法播放："_s), 10000);
        QVERIFY2(m.label(u"Label7"_s).size() > 6, qPrintable(m.label(u"Label7"_s)));
        QCOMPARE(m.label(u"Label4"_s), u"茉莉花"_s);

        m.window->onTimer();
        QCOMPARE(m.playing(), u"c.mp3"_s);
        QCOMPARE(m.label(u"Label4"_s), u"梁祝"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m.window->player().errorText().isEmpty(), 10000);
        QVERIFY(m.label(u"Label7"_s).startsWith(u"无法播放："_s));
        m.window->onTimer();
        QCOMPARE(m.window->deadEntries().deadInARow(), 2);
        QCOMPARE(m.playing(), u"a.mp3"_s);
        QVERIFY(m.s.t.dialogs.shown.isEmpty()); // no box, only the status line
    }

    void fiveInARowStopUntilTheUserPlaysALocalFile()
    {
        Music m;
        m.openStill();
        ScriptedPlayer &p = *m.scripted;
        m.window->onPlayClicked();
        // Three rows, one idle tick past the end, and two more from the top.
        for (int i = 0; i < DeadEntryGuard::kLimit + 1; ++i) {
            if (!m.window->dataControl().eof()) p.fail(u"不是能播放的格式"_s);
            m.window->onTimer();
        }
        QVERIFY(m.window->deadEntries().stopped());
        QCOMPARE(m.window->dataControl().currentRow(), 1);
        QVERIFY2(m.label(u"Label7"_s).startsWith(u"已暂停自动播放：连续 5 个标题无法播放"_s),
                 qPrintable(m.label(u"Label7"_s)));
        const int plays = p.played.size();
        m.window->onTimer();
        QCOMPARE(p.played.size(), plays);

        // A local file is the user's play: the count starts afresh, and once it fails the
        // advance goes on over the network list.
        QTemporaryDir folder;
        playLocalFile(m.window, folder.path(), u"x.mp3"_s);
        QVERIFY(!m.window->deadEntries().stopped());
        QCOMPARE(m.window->deadEntries().deadInARow(), 0);
        p.fail(u"找不到文件"_s);
        QCOMPARE(m.label(u"Label7"_s), u"无法播放：找不到文件"_s);
        m.window->onTimer();
        QCOMPARE(m.window->deadEntries().deadInARow(), 1);
        QCOMPARE(p.played.last(), m.address(u"a.mp3"_s));
        QVERIFY(m.s.t.dialogs.shown.isEmpty());
    }

    // Space, Enter, the Ctrl keys and their tips as in every player: tst_playerkeys, over each
    // kind. Here what only this window has.
    void spaceTypesInTheSearchBox()
    {
        Music m;
        m.openStill();
        m.activate();
        m.child<QPushButton>(u"Command7"_s)->setFocus();
        m.key(Qt::Key_Space);
        QCOMPARE(m.scripted->played, QStringList{m.address(u"b.mp3"_s)});
        QCOMPARE(m.scripted->state, PlayState::Playing);

        auto *search = m.child<QLineEdit>(u"Text1"_s);
        search->setFocus();
        QTest::keyClicks(search, u"a b"_s);
        QCOMPARE(search->text(), u"a b"_s);
        QCOMPARE(m.scripted->state, PlayState::Playing);
    }

    void enterPlaysTheGridRowAndCtrlArrowsMoveOverTheNetworkList()
    {
        Music m;
        m.openStill();
        m.activate();
        DataGrid *grid = m.child<DataGrid>(u"DataGrid1"_s);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(m.scripted->played.isEmpty()); // moving is not playing
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(m.scripted->played.last(), m.address(u"c.mp3"_s));
        QCOMPARE(m.label(u"Label4"_s), u"梁祝"_s);

        // A local file playing: the arrows still move over the network list.
        QTemporaryDir folder;
        playLocalFile(m.window, folder.path(), u"x.mp3"_s);
        QCOMPARE(m.label(u"Label4"_s), u"x.mp3"_s);
        m.key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(m.scripted->played.last(), m.address(u"a.mp3"_s));
        m.key(Qt::Key_Right, Qt::ControlModifier); // after the last row, the first
        QCOMPARE(m.scripted->played.last(), m.address(u"b.mp3"_s));
        m.key(Qt::Key_Left, Qt::ControlModifier); // no further back than the first
        QCOMPARE(m.scripted->played.last(), m.address(u"b.mp3"_s));
        QCOMPARE(m.label(u"Label4"_s), u"茉莉花"_s);
    }

    void tabOrder()
    {
        Music m;
        m.openStill();
        m.activate();
        // The song's frame on the left, then the list's tabs and the search tab's controls.
        const QStringList expected{u"do1"_s,       u"Check1"_s, u"Command7"_s,
                                   u"Command8"_s,  u"Text1"_s,  u"Command11"_s,
                                   u"DataGrid1"_s, u"Drive1"_s, u"List1"_s};
        QCOMPARE(focusChain(m.child<QWidget>(u"do1"_s), expected), expected);
    }

    void theVolumeComesBackAndTheRepeatTickOpensUnticked()
    {
        QTemporaryDir config;
        const QString storeFile = StateStore::fileNameIn(config.path());
        Music m;
        m.s.t.ctx->store.open(storeFile);
        m.openStill(false);
        auto *volume = m.child<QSlider>(u"volumeSlider"_s);
        QCOMPARE(volume->value(), 50);
        QVERIFY(!m.child<QCheckBox>(u"Check1"_s)->isChecked());
        volume->setValue(23);
        m.child<QCheckBox>(u"Check1"_s)->setChecked(true);
        delete m.window;
        m.window = nullptr;
        m.s.t.ctx->store.sync();

        // A second run on the same folder.
        TestContext second(m.s.cat.folder());
        second.openCatalogue();
        second.ctx->store.open(storeFile);
        Mp3Window again(*second.ctx);
        again.load();
        QVERIFY(waitForLists(&again));
        again.timer()->stop();
        QCOMPARE(again.findChild<QSlider *>(u"volumeSlider"_s)->value(), 23);
        QCOMPARE(again.player().volume(), 23);
        QVERIFY(!again.findChild<QCheckBox *>(u"Check1"_s)->isChecked());
        QVERIFY(!again.core().repeat());
        // The TV player keeps its own.
        TvPlayerWindow tv(*second.ctx, std::make_unique<ScriptedPlayer>());
        QCOMPARE(tv.player().volume(), 50);
        QVERIFY(!tv.findChild<QCheckBox *>(u"Check1"_s)->isChecked());
    }
};

QTEST_MAIN(TestMp3Controls)
#include "tst_mp3controls.moc"
