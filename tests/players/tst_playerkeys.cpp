// The players' keys: Space, Enter on a grid row, Ctrl+Right, Ctrl+Left and Ctrl+R and their tool
// tips over each kind of player window (the TV player, my music, the server-data window and both
// video windows); for the TV player the Tab order, a key play counting dead entries afresh, and
// the entry played last made current again when the window opens.
#include "platform/StateStore.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "players/DeadEntryGuard.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "support/Lists.h"
#include "support/MusicSite.h"
#include "support/ServerDataSite.h"
#include "support/TvSite.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace site;
using namespace site::test;

namespace {

// The TV player over rows "第0".."第n", with its timer left to the test.
struct Site : TvSite
{
    explicit Site(int count = 3)
    {
        rows(count);
        reopen();
    }
    // The window opened afresh on the same catalogue and remembered state.
    void reopen()
    {
        open();
        window->timer()->stop();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, Qt::Key(key), modifiers);
    }
    QString lastPlayed() const { return player->played.value(player->played.size() - 1); }
    QString address(int i) const { return TvSite::address(QStringLiteral("%1.mp4").arg(i)); }
    template <typename T> T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
};

// A player window of any kind on a scripted player, active, its timer left to the test, with
// three rows in its network list; addresses in list order.
struct AnyPlayer
{
    explicit AnyPlayer(const QString &kind)
    {
        if (kind == QLatin1String("tv")) {
            tv = std::make_unique<TvSite>();
            tv->rows(3);
            tv->open();
            tv->window->timer()->stop();
            window = tv->window;
            player = tv->player;
            list = &tv->window->dataControl();
            for (const char *pic : {"0.mp4", "1.mp4", "2.mp4"})
                addresses << tv->address(QString::fromLatin1(pic));
        } else if (kind == QLatin1String("music")) {
            music = std::make_unique<MusicSite>();
            music->open();
            music->window->timer()->stop();
            window = music->window;
            player = music->scripted;
            list = &music->window->dataControl();
            for (const char *pic : {"b.mp3", "c.mp3", "a.mp3"})
                addresses << music->song(QStringLiteral("music_tessavane_com/") +
                                         QString::fromLatin1(pic));
        } else {
            openServerData(kind);
        }
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // The server-data window lists music at Load, the video windows their tagged videos; all
    // newest first, and the shared mode is music mode after Load.
    void openServerData(const QString &kind)
    {
        data = std::make_unique<ServerDataSite>();
        PlayerWindow *w = nullptr;
        QString folder;
        for (int i = 0; i < 3; ++i) {
            const QString when = QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i);
            if (kind == QLatin1String("server data")) {
                data->music(QStringLiteral("曲%1").arg(i), QStringLiteral("%1.mp3").arg(i),
                            QStringLiteral("zhang"), false, when);
            } else {
                data->video(QStringLiteral("%1.mp4").arg(i), data->avTag, when);
            }
        }
        if (kind == QLatin1String("server data")) {
            std::tie(w, player) = data->open<ServerDataWindow>();
            folder = QStringLiteral("/music_tessavane_com/");
        } else if (kind == QLatin1String("v318")) {
            std::tie(w, player) = data->open<VideoWindow>(VideoKind::v318());
            folder = QStringLiteral("/av_tessavane_com/p/");
        } else {
            std::tie(w, player) = data->open<VideoWindow>(VideoKind::av2());
            folder = QStringLiteral("/fujianfiles/p/");
        }
        w->timer()->stop();
        window = w;
        list = &w->dataControl();
        const char *suffix = kind == QLatin1String("server data") ? "mp3" : "mp4";
        for (int i = 0; i < 3; ++i)
            addresses << data->media(
                folder + QStringLiteral("%1.%2").arg(i).arg(QString::fromLatin1(suffix)));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, Qt::Key(key), modifiers);
    }
    QString lastPlayed() const { return player->played.value(player->played.size() - 1); }
    template <typename T> T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    std::unique_ptr<TvSite> tv;
    std::unique_ptr<MusicSite> music;
    std::unique_ptr<ServerDataSite> data;
    QWidget *window = nullptr;
    DataControl *list = nullptr;
    ScriptedPlayer *player = nullptr;
    QStringList addresses;
};

// The player kinds: the control that plays, and the label that names the row played.
void playerKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("playButton");
    QTest::addColumn<QString>("rowLabel");
    QTest::addColumn<QString>("thirdRowShown");
    QTest::newRow("TV player") << QStringLiteral("tv") << QStringLiteral("Command1")
                               << QStringLiteral("Label1") << QStringLiteral("播放中：【3】 第2");
    QTest::newRow("my music") << QStringLiteral("music") << QStringLiteral("Command7")
                              << QStringLiteral("Label4") << QStringLiteral("春江花月夜");
    QTest::newRow("server data") << QStringLiteral("server data") << QStringLiteral("Command1")
                                 << QStringLiteral("Label1") << QStringLiteral("播放中：【3】 曲2");
    QTest::newRow("v318") << QStringLiteral("v318") << QStringLiteral("Command1")
                          << QStringLiteral("Label1") << QStringLiteral("播放中：【3】 2.mp4");
    QTest::newRow("av2") << QStringLiteral("av2") << QStringLiteral("Command1")
                         << QStringLiteral("Label1") << QStringLiteral("播放中：【3】 2.mp4");
}

} // namespace

class TestPlayerKeys : public QObject
{
    Q_OBJECT
private slots:
    // The keys every player window shares, over each kind.
    void spacePlaysPausesAndResumes_data() { playerKinds(); }
    void spacePlaysPausesAndResumes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, playButton);
        AnyPlayer s(kind);
        s.child<QPushButton>(playButton)->setFocus(); // the play button leaves Space to the keys
        s.key(Qt::Key_Space);
        QCOMPARE(s.player->played, QStringList{s.addresses.at(0)});
        QCOMPARE(s.player->state, PlayState::Playing);
        s.key(Qt::Key_Space);
        QCOMPARE(s.player->state, PlayState::Paused);
        s.key(Qt::Key_Space);
        QCOMPARE(s.player->state, PlayState::Playing);
        QCOMPARE(s.player->played.size(), 1); // resumed, not played afresh
    }

    void enterPlaysTheGridRow_data() { playerKinds(); }
    void enterPlaysTheGridRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, rowLabel);
        QFETCH(QString, thirdRowShown);
        AnyPlayer s(kind);
        DataGrid *grid = s.child<DataGrid>(QStringLiteral("DataGrid1"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(s.player->played.isEmpty()); // moving is not playing
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(s.lastPlayed(), s.addresses.at(2));
        QCOMPARE(s.child<QLabel>(rowLabel)->text(), thirdRowShown);
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Enter);
        QCOMPARE(s.lastPlayed(), s.addresses.at(1));
    }

    void ctrlArrowsMoveAndPlay_data() { playerKinds(); }
    void ctrlArrowsMoveAndPlay()
    {
        QFETCH(QString, kind);
        AnyPlayer s(kind);
        const QStringList &a = s.addresses;
        const auto right = [&s] { s.key(Qt::Key_Right, Qt::ControlModifier); };
        const auto left = [&s] { s.key(Qt::Key_Left, Qt::ControlModifier); };
        right();
        QCOMPARE(s.lastPlayed(), a.at(1));
        right();
        QCOMPARE(s.lastPlayed(), a.at(2));
        right(); // after the last row, the first
        QCOMPARE(s.lastPlayed(), a.at(0));
        left(); // no further back than the first
        QCOMPARE(s.lastPlayed(), a.at(0));
        right();
        left();
        QCOMPARE(s.player->played,
                 (QStringList{a.at(1), a.at(2), a.at(0), a.at(0), a.at(1), a.at(0)}));
        QCOMPARE(s.list->currentRow(), 0);
    }

    void ctrlRTogglesRepeatAndTheTipsNameTheKeys_data() { playerKinds(); }
    void ctrlRTogglesRepeatAndTheTipsNameTheKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, playButton);
        AnyPlayer s(kind);
        QCheckBox *repeat = s.child<QCheckBox>(QStringLiteral("Check1"));
        QVERIFY(!repeat->isChecked());
        s.key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(repeat->isChecked());
        s.key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(!repeat->isChecked());
        QVERIFY(repeat->toolTip().contains(QStringLiteral("Ctrl+R")));
        const QString tip = s.child<QPushButton>(playButton)->toolTip();
        for (const char *k : {"Enter", "空格", "Ctrl+→", "Ctrl+←"})
            QVERIFY2(tip.contains(QString::fromUtf8(k)), k);
    }

    void tabOrderFollowsTheLayout()
    {
        Site s;
        // Left column (player, play row), the grid with its buttons, the featured column, the
        // bottom row.
        const QStringList expected{QStringLiteral("Command1"),    QStringLiteral("Check1"),
                                   QStringLiteral("Text1"),       QStringLiteral("Text2"),
                                   QStringLiteral("DataGrid1"),   QStringLiteral("Command5"),
                                   QStringLiteral("Command10"),   QStringLiteral("Command6"),
                                   QStringLiteral("Command7(0)"), QStringLiteral("Command7(2)"),
                                   QStringLiteral("Command7(1)"), QStringLiteral("Command4"),
                                   QStringLiteral("Command8")};
        QCOMPARE(focusChain(s.child<QWidget>("Command1"), expected), expected);
    }

    void aKeyPlayCountsDeadEntriesAfresh()
    {
        Site s(8);
        s.key(Qt::Key_Space);
        for (int i = 0; i < DeadEntryGuard::kLimit; ++i) {
            s.player->fail(QStringLiteral("找不到或打不开（Not Found）"));
            // The last of them tells the wait instead.
            if (i + 1 < DeadEntryGuard::kLimit)
                QCOMPARE(s.child<QLabel>("Label2")->text(),
                         QStringLiteral("无法播放：找不到或打不开（Not Found）"));
            s.window->onTimer();
        }
        QVERIFY(s.child<QLabel>("Label2")->text().startsWith(QStringLiteral("已暂停自动播放")));
        QVERIFY(s.window->deadEntries().stopped());
        const int plays = s.player->played.size();
        s.window->onTimer();
        QCOMPARE(s.player->played.size(), plays);
        s.key(Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(!s.window->deadEntries().stopped());
        QCOMPARE(s.player->played.size(), plays + 1);
        // Repeat on a dead title stops after five tries too.
        s.key(Qt::Key_R, Qt::ControlModifier);
        for (int i = 0; i < DeadEntryGuard::kLimit; ++i) {
            s.player->fail(QStringLiteral("不是能播放的格式"));
            s.window->onTimer();
        }
        QVERIFY(s.window->deadEntries().stopped());
        QCOMPARE(s.player->played.size(), plays + 1 + DeadEntryGuard::kLimit - 1);
        QVERIFY(s.t.dialogs.shown.isEmpty());
        // Without a session bus the desktop's controls take no name and say nothing.
        QVERIFY(s.t.ctx->mediaControls.busName().isEmpty());
    }

    // Space goes to a focused control that takes it (a button is pressed, a box ticked, a
    // blank typed); anywhere else it plays and pauses.
    void spaceReachesAFocusedControlThatTakesIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("plays");
        QTest::newRow("check box") << QStringLiteral("Check1") << false;
        QTest::newRow("text box") << QStringLiteral("Text1") << false;
        QTest::newRow("push button") << QStringLiteral("Command5") << false;
        QTest::newRow("grid") << QStringLiteral("DataGrid1") << true;
    }
    void spaceReachesAFocusedControlThatTakesIt()
    {
        QFETCH(QString, control);
        QFETCH(bool, plays);
        Site s;
        QWidget *focused = s.window->findChild<QWidget *>(control);
        QVERIFY(focused);
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        auto *box = qobject_cast<QCheckBox *>(focused);
        auto *text = qobject_cast<QLineEdit *>(focused);
        auto *button = qobject_cast<QPushButton *>(focused);
        const QString textBefore = text ? text->text() : QString();
        QSignalSpy pressed(button ? button : s.child<QPushButton>("Command1"),
                           &QPushButton::clicked);
        QTest::keyClick(focused, Qt::Key_Space);
        QCOMPARE(s.player->played.size(), plays ? 1 : 0);
        if (box) QVERIFY(box->isChecked());
        if (text) QCOMPARE(text->text(), textBefore + QLatin1Char(' '));
        if (button) QCOMPARE(pressed.size(), 1);
        if (plays) {
            QTest::keyClick(focused, Qt::Key_Space);
            QCOMPARE(s.player->state, PlayState::Paused);
        }
    }

    // The entry played last is current again in the first list after the window opens; every
    // later list starts at its first row.
    void theEntryPlayedLastIsCurrentOnlyInTheFirstList()
    {
        Site s(4);
        s.t.ctx->store.open(StateStore::fileNameIn(s.t.driveC()));
        s.key(Qt::Key_Right, Qt::ControlModifier);
        s.key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(s.lastPlayed(), s.address(2));
        s.reopen();
        QCOMPARE(s.window->dataControl().currentRow(), 2);
        QVERIFY(s.player->played.isEmpty()); // current, not played

        s.window->onAllVideosClicked();
        QVERIFY(waitForLists(s.window.data()));
        QCOMPARE(s.window->dataControl().currentRow(), 0);
        s.key(Qt::Key_Space);
        QCOMPARE(s.lastPlayed(), s.address(0));

        // A later play is remembered, and still only the next opening shows it.
        s.key(Qt::Key_Right, Qt::ControlModifier);
        s.window->onAllVideosClicked();
        QVERIFY(waitForLists(s.window.data()));
        QCOMPARE(s.window->dataControl().currentRow(), 0);
        s.reopen();
        QCOMPARE(s.window->dataControl().currentRow(), 1);
        QVERIFY(s.t.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestPlayerKeys)
#include "tst_playerkeys.moc"
