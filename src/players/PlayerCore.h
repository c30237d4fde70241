#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace site {

class AppContext;
class AutoAdvance;
class DataControl;
class DataGrid;
class DeadEntryGuard;
class MediaPlayer;
class PlayerControls;
class PlayerMemory;
class SiteWindow;

// What a player window's form adds to the core: where the current row plays from and how the
// window shows a row that has just been put into the player.
class PlayerForm
{
public:
    virtual ~PlayerForm() = default;

protected:
    friend class PlayerCore;
    // The address the current row plays from. Throws when a value it needs is missing.
    virtual QString playAddress() const = 0;
    // Shows the row that has just been put into the player (labels, captions).
    virtual void showPlayedRow() = 0;
};

// The player mechanics every player window shares, whatever its layout: the data control, the
// embedded player, the one-second timer with its advance, and on top of them the dead entries,
// the remembered volume and repeat tick, the keys and the desktop's media controls. The window
// builds its form around the player's widget and then attaches its controls.
class PlayerCore : public QObject
{
    Q_OBJECT
public:
    // The window's objectName names what is remembered. The player is the window's; null gives
    // the real Qt Multimedia player.
    PlayerCore(AppContext &ctx, SiteWindow &window, PlayerForm &form,
               std::unique_ptr<MediaPlayer> player);
    ~PlayerCore() override;

    // The form's play button, repeat box and grid, and the status line that tells why a title
    // cannot be played. Restores the remembered state and adds the keys.
    void attach(QPushButton *playButton, QCheckBox *repeatCheck, DataGrid *grid,
                QLabel *statusLine);

    // Play: nothing without a current row; otherwise the address goes into the player and the
    // form shows the row, each step skipped when it fails.
    void play();
    // The one-second advance.
    void tick();
    // A title the window put into the player itself, outside the list: it counts as the user's
    // play and is the title the desktop shows.
    void playedOutsideList(const QString &title);

    // The column whose value names a played row for the desktop.
    void setTitleColumn(const QString &column) { m_titleColumn = column; }
    // The entry played last is remembered by this column and made current again (not played)
    // in the first list the window shows; every later list starts at its first row.
    void rememberPlayedBy(const QString &column) { m_rememberedColumn = column; }
    // A list has just been put into the grid (the data control says so when its rows arrive).
    void listShown();

    AppContext &context() { return m_ctx; }
    SiteWindow &window() { return m_window; }
    DataControl &dataControl() { return *m_data; }
    MediaPlayer &player() { return *m_player; }
    QTimer *timer() const { return m_timer; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *playButton() const { return m_playButton; }
    QCheckBox *repeatCheck() const { return m_repeatCheck; }
    PlayerControls &controls() { return *m_controls; }
    DeadEntryGuard &deadEntries() { return *m_deadEntries; }
    QString playedTitle() const { return m_playedTitle; }

    // Runs one step of a play; a step that fails is skipped and the next one runs.
    static void step(const std::function<void()> &fn);

private:
    void playFromAdvance();
    void playAddress();
    // The status line tells why a title could not be played until the next title plays.
    void showReason(const QString &text);
    void showWaiting();
    void keepReasonOverRow(const QString &before);

    AppContext &m_ctx;
    SiteWindow &m_window;
    PlayerForm &m_form;
    std::unique_ptr<MediaPlayer> m_player;
    DataControl *m_data = nullptr;
    QTimer *m_timer = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_playButton = nullptr;
    QCheckBox *m_repeatCheck = nullptr;
    QLabel *m_statusLine = nullptr;
    std::unique_ptr<AutoAdvance> m_advance;
    std::unique_ptr<DeadEntryGuard> m_deadEntries;
    std::unique_ptr<PlayerMemory> m_memory;
    std::unique_ptr<PlayerControls> m_controls;
    QString m_titleColumn;
    QString m_rememberedColumn;
    QString m_playedTitle;
    bool m_advancing = false;
    bool m_firstListShown = false;
    QString m_reason;     // what the status line shows, until a title plays
    QString m_lastReason; // why the last title failed
    QString m_rowLine;    // the status line as the form set it, put back when a title plays
};

} // namespace site
