#pragma once

#include "platform/MediaEngine.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace site {

class AppContext;
class AutoAdvance;
class DataControl;
class DeadEntryGuard;
class MediaPlayer;
class PlayerMemory;

// What a window's form adds to a play: where the current row plays from (it throws Failure when
// a value it needs is missing), and how the window shows a row that has just been put into the
// player (labels, captions). Either may be left empty.
struct PlayerForm
{
    std::function<QString()> address;
    std::function<void()> showRow;
};

// The player mechanics every player window shares, whatever its layout: the data control and
// its current row, the embedded player, the one-second timer with its advance and repeat, the
// dead entries and the remembered volume and entry played last. It holds no widget: the window
// drives it through its calls and shows what its signals say.
class PlayerCore : public QObject
{
    Q_OBJECT
public:
    // What is remembered is kept under name, the window's objectName. The player is the core's.
    PlayerCore(AppContext &ctx, const QString &name, std::unique_ptr<MediaPlayer> player,
               PlayerForm form);
    ~PlayerCore() override;

    // Play: nothing without a current row; otherwise the address goes into the player and the
    // form shows the row, each step skipped when it fails.
    void play();
    // The one-second advance.
    void tick();
    // Pauses a playing title, resumes a paused one and otherwise plays the current row.
    void playPause();
    // The next row (the first after the last) or the previous row (no further than the first),
    // played.
    void next();
    void previous();
    // Makes the row current and plays it.
    void playRow(int row);
    // Stops the player and holds the advance until the next play of the user's.
    void stopAndHold();
    // A title the window put into the player itself, outside the list: it counts as the user's
    // play and is the title the desktop shows.
    void playedOutsideList(const QString &title);

    // When on, the advance plays the current row again instead of moving on.
    void setRepeat(bool on);
    bool repeat() const { return m_repeat; }
    void toggleRepeat() { setRepeat(!m_repeat); }

    // The column whose value names a played row for the desktop.
    void setTitleColumn(const QString &column) { m_titleColumn = column; }
    // The entry played last is remembered by this column and made current again (not played)
    // in the first list shown; every later list starts at its first row.
    void rememberPlayedBy(const QString &column) { m_rememberedColumn = column; }

    AppContext &context() { return m_ctx; }
    DataControl &dataControl() { return *m_data; }
    MediaPlayer &player() { return *m_player; }
    QTimer *timer() const { return m_timer; }
    DeadEntryGuard &deadEntries() { return *m_deadEntries; }
    QString playedTitle() const { return m_playedTitle; }
    // What reasonChanged said last.
    QString reason() const { return m_shownReason; }

    // Runs one step of a play: a step that fails (Failure) is skipped and the next one runs.
    // Returns false when it failed, with the failure's text in why.
    static bool step(const std::function<void()> &fn, QString *why = nullptr);

signals:
    // Why titles cannot be played, for the status line: why the last one failed, or how long
    // the advance waits before it tries the next. Empty once a title plays.
    void reasonChanged(const QString &reason);
    // A title went into the player: its name for the desktop (empty when the row has none).
    void titleChanged(const QString &title);
    // The player's state as the core saw it last: at each tick and after the core's own calls.
    void stateChanged(PlayState state);
    void repeatChanged(bool on);

private:
    void playFromAdvance();
    void playAddress();
    // The list shown has rows: the first list makes the entry played last current again.
    void listShown();
    // Why the title in the player, or the one that could not go in, is not played.
    void setReason(const QString &reason);
    void noteTitle(const QString &title);
    void noteState();
    void showReason();

    AppContext &m_ctx;
    std::unique_ptr<MediaPlayer> m_player;
    PlayerForm m_form;
    DataControl *m_data = nullptr;
    QTimer *m_timer = nullptr;
    std::unique_ptr<AutoAdvance> m_advance;
    std::unique_ptr<DeadEntryGuard> m_deadEntries;
    std::unique_ptr<PlayerMemory> m_memory;
    QString m_titleColumn;
    QString m_rememberedColumn;
    QString m_playedTitle;
    bool m_repeat = false;
    bool m_advancing = false;
    bool m_firstListShown = false;
    PlayState m_state = PlayState::Undefined;
    QString m_reason;      // shown until a title put into the player after it plays
    QString m_lastReason;  // why the last title failed
    QString m_shownReason; // what reasonChanged said last
    // Titles put into the player, counted, and how many there were when the reason came.
    quint64 m_titles = 0;
    quint64 m_titlesAtReason = 0;
};

} // namespace site
