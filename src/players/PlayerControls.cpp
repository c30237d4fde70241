/*
 * Joins one player window to its PlayerCore: button clicks, keys and desktop commands become core
 * calls, and the core's signals come back to the repeat box, the reason line and the desktop.
 * Windows on the same MediaControls share a process-wide registry that picks the one the desktop
 * drives: the one that played last, or else the one last opened or activated. The core and the
 * window are held by reference and must outlive this object, whose destructor still reads the
 * core's context.
 */
#include "players/PlayerControls.h"

#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/SiteWindow.h"
#include "platform/TabOrder.h"
#include "players/DataGrid.h"
#include "players/MediaPlayer.h"
#include "players/PlayerCore.h"
#include "players/StatusLine.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>

namespace site {

namespace {

// Controls that do something of their own with Space: buttons and boxes are pressed with it,
// text is typed.
bool takesSpace(const QWidget *w)
{
    // The casts also match derived classes, so a QCheckBox counts through QAbstractButton. The
    // grid matches none of them, so Space still plays or pauses while the grid has the focus.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Lets a control of the window that takes Space have it: the window's Space shortcut gives way
// when the focused control claims the key before shortcuts are looked up.
class SpaceForControls : public QObject
{
public:
    SpaceForControls(QWidget *window, QObject *parent) : QObject(parent), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends ShortcutOverride to the focused control before it looks up shortcuts. Once the
        // event is accepted, the key arrives as an ordinary key press and the window's shortcut
        // does not fire.
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *w = qobject_cast<QWidget *>(watched);
        // The filter sits on the application and sees the events of every window, so the window
        // has to be compared. Space with a modifier is left alone too, because the shortcut is for
        // the bare key.
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !w ||
            w->window() != m_window || !takesSpace(w))
            return false;
        // Accepting claims the key; returning true keeps the event from the control, whose own
        // handling could otherwise ignore it again.
        event->accept();
        return true;
    }

private:
    QWidget *m_window;
};

// The player windows open on one desktop's controls, the one used last at the end, and the
// one that played last. The controls drive the one that played last, or else the one used last.
struct OpenPlayers
{
    // Holds each window once, because use() removes it before appending it. The pointers are not
    // owned: ~PlayerControls takes its own out.
    QList<PlayerControls *> byUse;
    // Null until a window plays, and again once the window that played last is destroyed.
    PlayerControls *played = nullptr;

    void use(PlayerControls *p)
    {
        byUse.removeAll(p);
        byUse.append(p);
    }
    void drive(MediaControls &controls) const
    {
        // With A and B open and nothing played, the one activated last is driven. Once A has
        // played, activating B changes nothing until B plays or A closes.
        MediaTarget *target = played ? played : (byUse.isEmpty() ? nullptr : byUse.last());
        if (target)
            controls.setTarget(target);
        else
            controls.update();
    }
};

// Keyed by the address of the MediaControls, so windows of different contexts do not mix. There is
// no lock: use it from the GUI thread alone.
QHash<const MediaControls *, OpenPlayers> &openPlayers()
{
    static QHash<const MediaControls *, OpenPlayers> players;
    return players;
}

} // namespace

PlayerControls::PlayerControls(PlayerCore &core, SiteWindow &window, QPushButton *playButton,
                               QCheckBox *repeatCheck, DataGrid *grid, StatusLine *reasonLine)
    : m_core(core), m_window(window), m_grid(grid)
{
    setObjectName(QStringLiteral("playerControls"));
    Dialogs &dialogs = core.context().dialogs;
    onEvent(playButton, &QPushButton::clicked, this, dialogs, QStringLiteral("播放"),
            [this] { m_core.play(); });
    // Copied before the connections are made, so taking over the core's state does not call
    // setRepeat.
    repeatCheck->setChecked(core.repeat());
    connect(repeatCheck, &QCheckBox::toggled, &core, &PlayerCore::setRepeat);
    // The two connections do not loop: setChecked emits toggled only when the tick really changes.
    connect(&core, &PlayerCore::repeatChanged, repeatCheck, &QCheckBox::setChecked);
    // A signal brings only later changes, so a reason the core already has must be fetched here.
    reasonLine->setReason(core.reason());
    connect(&core, &PlayerCore::reasonChanged, reasonLine, &StatusLine::setReason);
    connect(&core, &PlayerCore::titleChanged, this, &PlayerControls::played);
    connect(&core, &PlayerCore::stateChanged, this, &PlayerControls::tellDesktop);

    addKey(QKeySequence(Qt::Key_Space), QStringLiteral("播放/暂停"), &PlayerCore::playPause);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_Right), QStringLiteral("下一首"), &PlayerCore::next);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_Left), QStringLiteral("上一首"), &PlayerCore::previous);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("单曲循环"),
           &PlayerCore::toggleRepeat);
    playButton->setToolTip(QStringLiteral("播放当前行（表格中按 Enter 或双击播放该行）\n"
                                          "空格：播放/暂停\nCtrl+→：下一首\nCtrl+←：上一首"));
    repeatCheck->setToolTip(QStringLiteral("单曲循环（Ctrl+R）"));

    // The same filter watches the grid and the window; eventFilter tells them apart by the watched
    // object.
    grid->installEventFilter(this);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        guarded(m_core.context().dialogs, QStringLiteral("播放"),
                [&] { m_core.playRow(index.row()); });
    });
    window.installEventFilter(this);
    // Installed on the application because the event goes to whichever control has the focus,
    // including controls added later. As a child of this object the filter is deleted with it, and
    // Qt then stops calling it.
    qApp->installEventFilter(new SpaceForControls(&window, this));

    // The desktop's media keys reach the window from its opening on.
    MediaControls &media = core.context().mediaControls;
    // Opening counts as a use, so a new window takes the desktop's controls unless another window
    // has already played.
    openPlayers()[&media].use(this);
    openPlayers()[&media].drive(media);
}

PlayerControls::~PlayerControls()
{
    MediaControls &media = m_core.context().mediaControls;
    // The desktop has to drop its pointer to this object first; drive() below then names a
    // successor among the windows still open.
    media.forget(this);
    auto it = openPlayers().find(&media);
    if (it == openPlayers().end()) return;
    it->byUse.removeAll(this);
    if (it->played == this) it->played = nullptr;
    // With the last window gone the entry goes too, so no key is left for a MediaControls that may
    // itself be destroyed later.
    if (it->byUse.isEmpty())
        openPlayers().erase(it);
    else
        it->drive(media);
}

// Runs on the core's titleChanged. Moving the window to the end of byUse would not be enough,
// since drive() looks at the window that played last first.
void PlayerControls::played()
{
    MediaControls &media = m_core.context().mediaControls;
    OpenPlayers &open = openPlayers()[&media];
    open.use(this);
    open.played = this;
    open.drive(media);
}

void PlayerControls::tellDesktop()
{
    MediaControls &media = m_core.context().mediaControls;
    // Other open windows change state as well; only the one being driven has news for the desktop.
    if (media.target() == this) media.update();
}

void PlayerControls::addKey(const QKeySequence &key, const QString &what,
                            void (PlayerCore::*action)())
{
    // The window owns the shortcut, but the connection has this object as its context, so the key
    // does nothing once this object is gone.
    auto *shortcut = new QShortcut(key, &m_window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, what, action] { run(what, action); });
}

// Gives keys and desktop commands one path: the member function runs inside guarded, with the
// caption naming the action.
void PlayerControls::run(const QString &what, void (PlayerCore::*action)())
{
    // The core by its address: in the sanitizer build GCC 12 read a wrong this from a closure
    // that held this next to a member-function pointer.
    PlayerCore *core = &m_core;
    const std::function<void()> step = [core, action] { (core->*action)(); };
    guarded(m_core.context().dialogs, what, step);
}

bool PlayerControls::eventFilter(QObject *watched, QEvent *event)
{
    // m_ordered limits this to the first showing; hiding and showing the window again keeps the
    // order.
    if (watched == &m_window && event->type() == QEvent::Show && !m_ordered) {
        // The window's own controls are all there by its first showing.
        m_ordered = true;
        setTabOrderByLayout(&m_window);
    } else if (watched == &m_window && event->type() == QEvent::WindowActivate) {
        MediaControls &media = m_core.context().mediaControls;
        // Activation moves the window to the end of byUse, but drive() still prefers a window that
        // has played.
        openPlayers()[&media].use(this);
        openPlayers()[&media].drive(media);
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex current = m_grid->currentIndex();
            if (current.isValid())
                guarded(m_core.context().dialogs, QStringLiteral("播放"),
                        [&] { m_core.playRow(current.row()); });
            // Swallowed even without a current row, so the grid never acts on Enter itself.
            return true;
        }
    }
    // Everything else, the window's Show and WindowActivate included, goes on to its receiver.
    return false;
}

void PlayerControls::mediaPlayPause()
{
    run(QStringLiteral("播放/暂停"), &PlayerCore::playPause);
}

void PlayerControls::mediaPlay()
{
    // The core call behind this is a toggle, so the status decides whether to use it. A play
    // command that arrives while the title is buffering does nothing, since buffering counts as
    // Playing; toggling then would pause it.
    if (mediaStatus() != Status::Playing) mediaPlayPause();
}

void PlayerControls::mediaPause()
{
    // Without the check, a pause sent to a paused or stopped player would start it.
    if (mediaStatus() == Status::Playing) mediaPlayPause();
}

void PlayerControls::mediaStop()
{
    // A stop from the desktop means stop: the advance waits for the next play.
    m_core.stopAndHold();
}

void PlayerControls::mediaNext()
{
    run(QStringLiteral("下一首"), &PlayerCore::next);
}

void PlayerControls::mediaPrevious()
{
    run(QStringLiteral("上一首"), &PlayerCore::previous);
}

void PlayerControls::mediaRaise()
{
    // Shown first, because a hidden window can be neither raised nor activated. The activation
    // then comes back through eventFilter as a use of this window.
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

MediaTarget::Status PlayerControls::mediaStatus() const
{
    // A title still loading or changing over counts as playing, so the desktop can pause it and
    // does not flicker to stopped between titles. States not named here count as stopped.
    switch (m_core.player().playState()) {
    case PlayState::Playing:
    case PlayState::Buffering:
    case PlayState::Transitioning:
        return Status::Playing;
    case PlayState::Paused:
        return Status::Paused;
    default:
        return Status::Stopped;
    }
}

QString PlayerControls::mediaTitle() const
{
    return m_core.playedTitle();
}

QString PlayerControls::mediaAddress() const
{
    return m_core.player().url();
}

} // namespace site
