// The player core without a window: the advance over a list of a real catalogue, repeat, the
// moves the keys make, dead entries and the waits after them, and the entry played last. It runs
// on a scripted player and a clock the test moves; what the core says is read from its signals.
#include "platform/Failure.h"
#include "platform/StateStore.h"
#include "platform/WebAddress.h"
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/PlayerCore.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace site;
using namespace site::test;

namespace {

const QString kServer = QStringLiteral("http://127.0.0.1:9");

// A core over the catalogue's articles "第0", "第1", ... (newest first) on a scripted player.
// A row plays from its server and its file, as the TV player's do.
struct Core
{
    explicit Core(int rows, const QString &server = kServer)
    {
        for (int i = 0; i < rows; ++i)
            catalogue.addArticle(QStringLiteral("第%1").arg(i), QStringLiteral("%1.mp4").arg(i),
                                 server, QStringLiteral("2026-01-0%1 08:00:00").arg(9 - i));
        t.openCatalogue();
    }

    // A core of its own; the list is shown when the test says.
    void make(const std::function<void(PlayerCore &)> &prepare = {})
    {
        core.reset();
        auto scripted = std::make_unique<ScriptedPlayer>();
        player = scripted.get();
        PlayerForm form;
        form.address = [this] { return addressOfRow(); };
        form.showRow = [this] { ++rowsShown; };
        core = std::make_unique<PlayerCore>(*t.ctx, QStringLiteral("music"), std::move(scripted),
                                            std::move(form));
        core->deadEntries().setClock([this] { return now; });
        core->setTitleColumn(QStringLiteral("title"));
        if (prepare) prepare(*core);
    }
    void showList(const QString &where = {})
    {
        DataControl &data = core->dataControl();
        data.setConnectionString(t.ctx->state.catalogueConnectionString);
        data.setRecordSource(QStringLiteral("select * from article ") + where +
                             QStringLiteral(" order by UpdateTime desc"));
        data.refresh();
        // The rows are read off the interface thread; the core follows when they are in.
        QTRY_VERIFY_WITH_TIMEOUT(!data.loading(), 10000);
    }
    QString addressOfRow() const
    {
        if (!addressFailure.isEmpty()) throw Failure(addressFailure);
        const DataControl &data = core->dataControl();
        return data.field(QStringLiteral("server_ip")).toString() + QLatin1Char('/') +
               data.field(QStringLiteral("DefaultPic")).toString();
    }
    QString address(int i) const { return kServer + QStringLiteral("/%1.mp4").arg(i); }
    // One second of the window's timer.
    void second()
    {
        now += 1000;
        core->tick();
    }
    // The titles put into the player so far, by their row number.
    QList<int> playedRows() const
    {
        QList<int> rows;
        for (const QString &a : player->played)
            rows << a.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        return rows;
    }

    CatalogueFixture catalogue;
    TestContext t{catalogue.folder()};
    ScriptedPlayer *player = nullptr;
    std::unique_ptr<PlayerCore> core;
    qint64 now = 1000000;
    int rowsShown = 0;
    QString addressFailure; // why the rows' address cannot be had, while set
};

QStringList said(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.at(0).toString();
    return texts;
}

} // namespace

class TestPlayerCore : public QObject
{
    Q_OBJECT
private slots:
    // The core lives without a window: its timer ticks the advance once it is started.
    void theTimerDrivesTheAdvance()
    {
        Core c(2);
        c.make();
        c.showList();
        QCOMPARE(c.core->timer()->interval(), 1000);
        QVERIFY(!c.core->timer()->isActive());
        c.player->state = PlayState::Ended;
        c.core->timer()->start();
        QTRY_COMPARE(c.playedRows(), QList<int>{1});
        c.core->timer()->stop();
    }

    void theAdvanceActsOnlyWhenEndedStoppedOrReady_data()
    {
        QTest::addColumn<PlayState>("state");
        QTest::addColumn<bool>("moves");
        QTest::newRow("ended") << PlayState::Ended << true;
        QTest::newRow("stopped") << PlayState::Stopped << true;
        QTest::newRow("ready") << PlayState::Ready << true;
        QTest::newRow("playing") << PlayState::Playing << false;
        QTest::newRow("paused") << PlayState::Paused << false;
        QTest::newRow("buffering") << PlayState::Buffering << false;
        QTest::newRow("on its way") << PlayState::Transitioning << false;
        QTest::newRow("nothing loaded yet") << PlayState::Undefined << false;
    }
    void theAdvanceActsOnlyWhenEndedStoppedOrReady()
    {
        QFETCH(PlayState, state);
        QFETCH(bool, moves);
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        c.player->state = state;
        c.second();
        QCOMPARE(c.playedRows(), moves ? (QList<int>{0, 1}) : QList<int>{0});
        QCOMPARE(c.core->dataControl().currentRow(), moves ? 1 : 0);
    }

    // After the last row one tick goes past the end and plays nothing; the next starts at the
    // first row. An empty list neither moves nor plays.
    void theAdvanceGoesRoundTheList()
    {
        Core c(2);
        c.make();
        c.showList();
        c.core->play();
        for (int i = 0; i < 4; ++i) {
            c.player->state = PlayState::Ended;
            c.second();
        }
        QCOMPARE(c.playedRows(), (QList<int>{0, 1, 0, 1}));

        c.showList(QStringLiteral("where title = '没有'"));
        c.player->played.clear();
        for (PlayState state : {PlayState::Ended, PlayState::Stopped, PlayState::Ready}) {
            c.player->state = state;
            c.second();
        }
        c.core->play();
        c.core->next();
        c.core->previous();
        QVERIFY(c.player->played.isEmpty());
        QVERIFY(c.core->dataControl().eof());
    }

    void repeatPlaysTheSameRowAgain()
    {
        Core c(3);
        c.make();
        c.showList();
        QSignalSpy repeat(c.core.get(), &PlayerCore::repeatChanged);
        QVERIFY(!c.core->repeat());
        c.core->play();
        c.core->setRepeat(true);
        for (PlayState state : {PlayState::Ended, PlayState::Stopped, PlayState::Ready}) {
            c.player->state = state;
            c.second();
        }
        QCOMPARE(c.playedRows(), (QList<int>{0, 0, 0, 0}));
        c.core->setRepeat(true); // no change, nothing said
        c.core->toggleRepeat();
        c.player->state = PlayState::Ended;
        c.second();
        QCOMPARE(c.playedRows().last(), 1);
        QCOMPARE(repeat.size(), 2);
        QCOMPARE(repeat.at(0).at(0).toBool(), true);
        QCOMPARE(repeat.at(1).at(0).toBool(), false);
    }

    // What the keys do: next and previous play, the first after the last and no further back
    // than the first; a row played by Enter or a double click; Space pauses, resumes or plays.
    void theMovesOfTheKeys()
    {
        Core c(3);
        c.make();
        c.showList();
        QSignalSpy titles(c.core.get(), &PlayerCore::titleChanged);
        c.core->next();
        c.core->next();
        c.core->next();
        c.core->previous();
        c.core->next();
        c.core->previous();
        c.core->playRow(2);
        c.core->playRow(-1); // no row: nothing
        QCOMPARE(c.playedRows(), (QList<int>{1, 2, 0, 0, 1, 0, 2}));
        QCOMPARE(said(titles),
                 (QStringList{QStringLiteral("第1"), QStringLiteral("第2"), QStringLiteral("第0"),
                              QStringLiteral("第0"), QStringLiteral("第1"), QStringLiteral("第0"),
                              QStringLiteral("第2")}));
        QCOMPARE(c.core->playedTitle(), QStringLiteral("第2"));
        QCOMPARE(c.rowsShown, 7);

        QSignalSpy states(c.core.get(), &PlayerCore::stateChanged);
        c.core->playPause();
        QCOMPARE(c.player->state, PlayState::Paused);
        c.core->playPause();
        QCOMPARE(c.player->state, PlayState::Playing);
        QCOMPARE(c.player->played.size(), 7); // resumed, not played afresh
        c.core->stopAndHold();
        c.core->playPause(); // nothing playing: the current row plays
        QCOMPARE(c.playedRows().last(), 2);
        QCOMPARE(c.player->played.size(), 8);
        QList<PlayState> seen;
        for (const QList<QVariant> &args : states)
            seen << args.at(0).value<PlayState>();
        QCOMPARE(seen, (QList<PlayState>{PlayState::Paused, PlayState::Playing, PlayState::Stopped,
                                         PlayState::Playing}));
    }

    // A stop from the desktop holds the advance until the user plays.
    void aStopHoldsTheAdvance()
    {
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        QSignalSpy states(c.core.get(), &PlayerCore::stateChanged);
        c.core->stopAndHold();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).at(0).value<PlayState>(), PlayState::Stopped);
        for (int i = 0; i < 3; ++i)
            c.second();
        QCOMPARE(c.playedRows(), QList<int>{0});
        c.core->playPause();
        QCOMPARE(c.playedRows(), (QList<int>{0, 0}));
        c.player->state = PlayState::Ended;
        c.second();
        QCOMPARE(c.playedRows(), (QList<int>{0, 0, 1}));
    }

    // Each step of a play runs when an earlier one failed; a failure of another kind than
    // Failure is a fault of the program and is not hidden.
    void aFailingStepIsSkippedAndAnyOtherFaultIsSeen()
    {
        Core c(2);
        c.make();
        c.showList();
        c.player->failOnSetUrl = true;
        c.core->play();
        QVERIFY(c.player->played.isEmpty());
        QCOMPARE(c.rowsShown, 1);
        QCOMPARE(c.core->playedTitle(), QStringLiteral("第0"));

        c.core->setTitleColumn(QStringLiteral("no_such_column"));
        c.player->failOnSetUrl = false;
        c.core->play();
        QCOMPARE(c.playedRows(), QList<int>{0});
        QCOMPARE(c.core->playedTitle(), QString());

        QString why;
        QVERIFY(!PlayerCore::step([] { throw Failure(QStringLiteral("缺值")); }, &why));
        QCOMPARE(why, QStringLiteral("缺值"));
        QVERIFY(PlayerCore::step([] {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 PlayerCore::step([] { throw std::logic_error("fault"); }));
    }

    // The reason stays until a title plays; the core says it, and says when it goes.
    void theReasonStaysUntilATitlePlays()
    {
        Core c(3);
        c.make();
        c.showList();
        QSignalSpy reasons(c.core.get(), &PlayerCore::reasonChanged);
        c.core->play();
        c.player->fail(QStringLiteral("连不上服务器"));
        c.second();
        c.second();
        QCOMPARE(c.playedRows(), (QList<int>{0, 1}));
        QCOMPARE(c.core->reason(), QStringLiteral("无法播放：连不上服务器"));
        c.player->progress();
        c.second();
        QCOMPARE(said(reasons), (QStringList{QStringLiteral("无法播放：连不上服务器"), QString()}));
        QCOMPARE(c.core->deadEntries().deadInARow(), 0);
    }

    // A title whose error comes after the tick that saw it "playing" still counts as dead, so a
    // dead list reaches the limit.
    void anErrorAfterTheNextTickStillCounts()
    {
        Core c(8);
        c.make();
        c.showList();
        c.core->play();
        for (int i = 1; i <= DeadEntryGuard::kLimit; ++i) {
            c.second(); // "playing" on the way in: the advance waits
            QCOMPARE(c.player->played.size(), i);
            c.player->fail(QStringLiteral("连不上服务器"));
            c.second();
            QCOMPARE(c.core->deadEntries().deadInARow(), i);
        }
        QVERIFY(c.core->deadEntries().stopped());
        QCOMPARE(c.player->played.size(), DeadEntryGuard::kLimit);
    }

    // After five dead titles the advance waits and tries the next title every 10 s, saying how
    // long it still waits; a title that plays ends the waiting.
    void aDeadListIsTriedAgainEveryTenSeconds()
    {
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        const qint64 start = c.now;
        QList<qint64> tries; // seconds after the first play
        int seen = 1;
        for (int second = 0; second < 100; ++second) {
            if (c.player->played.size() > seen) {
                seen = c.player->played.size();
                tries << (c.now - start) / 1000;
            }
            if (c.player->state == PlayState::Playing)
                c.player->fail(QStringLiteral("连不上服务器"));
            if (second == 5)
                QCOMPARE(c.core->reason(),
                         QStringLiteral("已暂停自动播放：连续 5 个标题无法播放"
                                        "（最后一个：连不上服务器），10 秒后试下一个"));
            if (second == 10)
                QCOMPARE(c.core->reason(),
                         QStringLiteral("已暂停自动播放：连续 5 个标题无法播放"
                                        "（最后一个：连不上服务器），5 秒后试下一个"));
            c.second();
        }
        // Four titles a second apart (the list has three rows, and one tick passes its end),
        // then 10 s after each failure; a try that falls on the tick past the end plays at the
        // next.
        QCOMPARE(tries, (QList<qint64>{1, 2, 4, 5, 15, 26, 36, 46, 57, 67, 77, 88, 98}));
        QCOMPARE(c.core->reason(), QStringLiteral("已暂停自动播放：连续 14 个标题无法播放"
                                                  "（最后一个：连不上服务器），8 秒后试下一个"));

        // The next try plays: the waiting ends and the advance runs as before.
        while (c.player->played.size() == seen)
            c.second();
        c.player->progress();
        c.second();
        QVERIFY(!c.core->deadEntries().stopped());
        QCOMPARE(c.core->deadEntries().deadInARow(), 0);
        QCOMPARE(c.core->reason(), QString());
        c.player->state = PlayState::Ended;
        c.second(); // past the end of the list
        c.second();
        QCOMPARE(c.playedRows().mid(seen - 1), (QList<int>{1, 2, 0}));
        QVERIFY(c.t.dialogs.shown.isEmpty());
    }

    // A play of the user's (the button, a key, a row, a local file) ends the waiting at once and
    // counts afresh; repeat on a dead title stops after five tries too.
    void aPlayOfTheUsersEndsTheWaitingAtOnce_data()
    {
        QTest::addColumn<QString>("play");
        QTest::newRow("play") << QStringLiteral("play");
        QTest::newRow("next") << QStringLiteral("next");
        QTest::newRow("row") << QStringLiteral("row");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("local file") << QStringLiteral("outside");
    }
    void aPlayOfTheUsersEndsTheWaitingAtOnce()
    {
        QFETCH(QString, play);
        Core c(8);
        c.make();
        c.showList();
        c.core->play();
        for (int i = 0; i < DeadEntryGuard::kLimit; ++i) {
            c.player->fail(QStringLiteral("连不上服务器"));
            c.second();
        }
        QVERIFY(c.core->deadEntries().stopped());
        const int plays = c.player->played.size();
        c.second();
        QCOMPARE(c.player->played.size(), plays);
        if (play == QLatin1String("play"))
            c.core->play();
        else if (play == QLatin1String("next"))
            c.core->next();
        else if (play == QLatin1String("row"))
            c.core->playRow(1);
        else if (play == QLatin1String("space"))
            c.core->playPause();
        else {
            c.player->setUrl(QStringLiteral("/music/x.mp3"));
            c.core->playedOutsideList(QStringLiteral("x.mp3"));
        }
        QCOMPARE(c.player->played.size(), plays + 1);
        QVERIFY(!c.core->deadEntries().stopped());
        QCOMPARE(c.core->deadEntries().deadInARow(), 0);
        c.player->fail(QStringLiteral("连不上服务器"));
        c.second();
        QCOMPARE(c.player->played.size(), plays + 2);
        QCOMPARE(c.core->deadEntries().deadInARow(), 1);

        // Repeat on a dead title stops after five tries too.
        c.core->setRepeat(true);
        for (int i = 1; i < DeadEntryGuard::kLimit; ++i) {
            c.player->fail(QStringLiteral("不是媒体文件"));
            c.second();
        }
        QVERIFY(c.core->deadEntries().stopped());
        QCOMPARE(c.player->played.size(), plays + DeadEntryGuard::kLimit);
        QCOMPARE(c.player->played.last(), c.player->played.at(plays + 1));
    }

    // A title that stays at one position while it should be playing counts as dead after 15 s:
    // it is stopped, the reason says so, and the advance goes on in the same tick.
    void aTitleThatStandsStillIsJudged_data()
    {
        QTest::addColumn<PlayState>("state");
        QTest::newRow("playing") << PlayState::Playing;
        QTest::newRow("buffering") << PlayState::Buffering;
        QTest::newRow("on its way") << PlayState::Transitioning;
    }
    void aTitleThatStandsStillIsJudged()
    {
        QFETCH(PlayState, state);
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        c.player->progress(); // it moved once: that does not save it later
        c.player->state = state;
        c.second(); // the first tick that sees it stand still
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(c.playedRows(), QList<int>{0});
            c.second();
        }
        QCOMPARE(c.playedRows(), (QList<int>{0, 1}));
        QCOMPARE(c.core->reason(), QStringLiteral("无法播放：播放没有进展"));
        QCOMPARE(c.core->deadEntries().deadInARow(), 1);
        QVERIFY(c.t.dialogs.shown.isEmpty());
    }

    // Progress holds the judgement off: a position that moves, a buffer that fills, a pause.
    // Once the title stands still, it is judged 15 s later.
    void progressHoldsTheJudgementOff_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::newRow("position moves") << QStringLiteral("position");
        QTest::newRow("buffer fills") << QStringLiteral("buffer");
        QTest::newRow("paused") << QStringLiteral("paused");
    }
    void progressHoldsTheJudgementOff()
    {
        QFETCH(QString, progress);
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        c.player->state = PlayState::Buffering;
        for (int i = 0; i < 40; ++i) {
            if (progress == QLatin1String("position"))
                c.player->progress();
            else if (progress == QLatin1String("buffer"))
                c.player->bufferPercent = 5 * (i % 20); // fills, empties, fills again
            else
                c.player->state = PlayState::Paused;
            c.second();
        }
        QCOMPARE(c.playedRows(), QList<int>{0});
        QCOMPARE(c.core->reason(), QString());
        c.player->state = PlayState::Playing;
        for (int i = 0; i < 14; ++i) {
            c.second();
            QCOMPARE(c.playedRows(), QList<int>{0});
        }
        c.second();
        c.second();
        QCOMPARE(c.playedRows(), (QList<int>{0, 1}));
        QCOMPARE(c.core->deadEntries().deadInARow(), 1);
    }

    // Titles that stand still count towards the five in a row: the advance then waits and
    // tries again, as after titles that fail.
    void titlesThatStandStillMakeTheAdvanceWait()
    {
        Core c(8);
        c.make();
        c.showList();
        c.core->play();
        for (int second = 0; second < 200 && !c.core->deadEntries().waiting(); ++second)
            c.second();
        QCOMPARE(c.player->played.size(), DeadEntryGuard::kLimit);
        QCOMPARE(c.core->deadEntries().deadInARow(), DeadEntryGuard::kLimit);
        QCOMPARE(c.core->reason(), QStringLiteral("已暂停自动播放：连续 5 个标题无法播放"
                                                  "（最后一个：播放没有进展），10 秒后试下一个"));
        QCOMPARE(c.player->state, PlayState::Stopped);
        for (int i = 0; i < 9; ++i)
            c.second();
        QCOMPARE(c.player->played.size(), DeadEntryGuard::kLimit);
        c.second();
        QCOMPARE(c.player->played.size(), DeadEntryGuard::kLimit + 1);
    }

    // A row whose address cannot be had (the catalogue out of reach) counts as dead and says
    // why; the reason stays although the title still in the player had played, until a title
    // put in after it plays.
    void aRowWhoseAddressCannotBeHadSaysWhy()
    {
        Core c(3);
        c.make();
        c.showList();
        c.core->play();
        c.player->progress();
        c.player->state = PlayState::Ended;
        c.addressFailure = QStringLiteral("数据库忙");
        c.second();
        QCOMPARE(c.core->reason(), QStringLiteral("无法播放：数据库忙"));
        QCOMPARE(c.core->deadEntries().deadInARow(), 1);
        QCOMPARE(c.rowsShown, 2);
        for (int i = 0; i < 5; ++i)
            c.second();
        // Rows 2, none past the end, 0, 1, 2: five dead, and the advance waits.
        QCOMPARE(c.core->deadEntries().deadInARow(), DeadEntryGuard::kLimit);
        QCOMPARE(c.core->reason(), QStringLiteral("已暂停自动播放：连续 5 个标题无法播放"
                                                  "（最后一个：数据库忙），10 秒后试下一个"));
        QCOMPARE(c.playedRows(), QList<int>{0});
        QCOMPARE(c.player->state, PlayState::Ended);

        c.addressFailure.clear();
        for (int i = 0; i < 11 && c.player->played.size() == 1; ++i)
            c.second();
        QCOMPARE(c.playedRows(), (QList<int>{0, 0}));
        c.second();
        QCOMPARE(c.core->reason(), QStringLiteral("无法播放：数据库忙"));
        c.player->progress();
        c.second();
        QCOMPARE(c.core->reason(), QString());
        QVERIFY(c.t.dialogs.shown.isEmpty());
    }

    // An address from the catalogue that is no web address is refused, and said why.
    void anAddressThatIsNoWebAddressIsNotPlayed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("local file") << QStringLiteral("file:///etc");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)//");
        QTest::newRow("browser page") << QStringLiteral("chrome://settings");
        QTest::newRow("shell marker") << QStringLiteral("$(touch <tmp>/marker)");
    }
    void anAddressThatIsNoWebAddressIsNotPlayed()
    {
        QFETCH(QString, server);
        QTemporaryDir tmp;
        server.replace(QStringLiteral("<tmp>"), tmp.path());
        Core c(2, server);
        c.make();
        c.showList();
        QSignalSpy reasons(c.core.get(), &PlayerCore::reasonChanged);
        c.core->play();
        QVERIFY(c.player->played.isEmpty());
        QCOMPARE(said(reasons), QStringList{refusedAddressText(server + QStringLiteral("/0.mp4"))});
        QCOMPARE(c.core->deadEntries().deadInARow(), 1);
        QCOMPARE(c.rowsShown, 1);
        QVERIFY(c.t.dialogs.shown.isEmpty());
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("marker"))));
    }

    // The volume is kept for the next core of the same window; repeat always starts off.
    void theVolumeIsKeptAndRepeatStartsOff()
    {
        Core c(2);
        QTemporaryDir state;
        const QString file = StateStore::fileNameIn(state.path());
        c.t.ctx->store.open(file);
        c.make();
        QCOMPARE(c.player->volume(), 50);
        c.player->setVolume(23);
        c.core->setRepeat(true);
        c.make();
        QCOMPARE(c.player->volume(), 23);
        QVERIFY(!c.core->repeat());
        c.core.reset();
        c.t.ctx->store.sync();
        QVERIFY(!readFile(file).contains("repeat"));
    }

    // The entry played last is current again, not played, in the first list shown after the
    // core is made; every later list starts at its first row. The list is shown when the data
    // control says so.
    void theEntryPlayedLastIsCurrentOnlyInTheFirstList()
    {
        Core c(4);
        QTemporaryDir state;
        c.t.ctx->store.open(StateStore::fileNameIn(state.path()));
        const auto remembering = [](PlayerCore &core) {
            core.rememberPlayedBy(QStringLiteral("articleid"));
        };
        c.make(remembering);
        c.showList();
        c.core->playRow(2);
        c.make(remembering);
        QCOMPARE(c.core->dataControl().currentRow(), -1); // no list yet
        c.showList();
        QCOMPARE(c.core->dataControl().currentRow(), 2);
        QVERIFY(c.player->played.isEmpty());
        c.showList();
        QCOMPARE(c.core->dataControl().currentRow(), 0);
    }
};

QTEST_MAIN(TestPlayerCore)
#include "tst_playercore.moc"
