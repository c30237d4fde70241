/*
 * Turns a play into a checked address in the player and keeps the status line telling why titles
 * fail. The user's plays call play() directly, while the timer's go through tick() and
 * playFromAdvance(), which leaves the count of dead entries standing. The row's text and the
 * reason share one label: m_rowLine keeps the former while m_reason covers it. attach() must come
 * before the first play, because play() and playedOutsideList() use m_controls without a check.
 */
#include "players/PlayerCore.h"

#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/SiteWindow.h"
#include "platform/Text.h"
#include "platform/WebAddress.h"
#include "players/AutoAdvance.h"
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/MediaPlayer.h"
#include "players/PlayerControls.h"
#include "players/PlayerMemory.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace site {

PlayerCore::PlayerCore(AppContext &ctx, SiteWindow &window, PlayerForm &form,
                       std::unique_ptr<MediaPlayer> player)
    : m_ctx(ctx), m_window(window), m_form(form), m_player(std::move(player))
{
    if (!m_player) m_player = std::make_unique<QtMediaPlayer>(&ctx.dialogs);
    // The data control and the timer are the window's children and are deleted by it; the core
    // only points at them.
    m_data = new DataControl(ctx.backend(), &window);
    m_data->setObjectName(QStringLiteral("Adodc1"));
    m_timer = new QTimer(&window);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    // Both callbacks look at the core when they run, so repeat reads as off until attach() has
    // supplied the box.
    m_advance = std::make_unique<AutoAdvance>(
        *m_data, *m_player, [this] { return m_repeatCheck && m_repeatCheck->isChecked(); },
        [this] { playFromAdvance(); });
    m_deadEntries = std::make_unique<DeadEntryGuard>(*m_player);
    // The order counts: failed() brings the guard up to date, and showWaiting() then asks it
    // whether to put the waiting text, built with m_lastReason, over the reason just shown.
    m_player->setErrorHandler([this](const QString &reason) {
        // Counted when it arrives, however late: a title that never really played is dead.
        m_deadEntries->failed();
        m_lastReason = reason;
        showReason(DeadEntryGuard::deadText(reason));
        showWaiting();
    });
    // The window's objectName becomes part of the storage keys, so it must be set before the core
    // is made.
    m_memory = std::make_unique<PlayerMemory>(ctx.store, window.objectName());
    connectGuardedTick(m_timer, this, ctx.dialogs, [this] { tick(); });
}

PlayerCore::~PlayerCore()
{
    m_controls.reset();
    // The handler captures this, so it is taken off before the members it uses are destroyed.
    m_player->setErrorHandler(nullptr);
    if (m_repeatCheck) m_memory->save(*m_player, m_repeatCheck);
}

void PlayerCore::attach(QPushButton *playButton, QCheckBox *repeatCheck, DataGrid *grid,
                        QLabel *statusLine)
{
    m_playButton = playButton;
    m_repeatCheck = repeatCheck;
    m_grid = grid;
    m_statusLine = statusLine;
    m_memory->restore(*m_player, m_repeatCheck);
    m_controls = std::make_unique<PlayerControls>(*this);
    onEvent(m_playButton, &QPushButton::clicked, this, m_ctx.dialogs, QStringLiteral("播放"),
            [this] { play(); });
}

void PlayerCore::step(const std::function<void()> &fn)
{
    // Swallows every exception, so a missing field or a failing setUrl costs only its own step and
    // the play goes on.
    try {
        fn();
    } catch (...) {
    }
}

void PlayerCore::play()
{
    // A play of the user's own starts the count of dead entries afresh.
    if (!m_advancing) m_deadEntries->reset();
    if (m_data->eof()) return;
    // Told before the address goes in, so that a refusal or an error raised while it is being set
    // comes after it.
    m_deadEntries->played();
    const QString before = m_statusLine ? m_statusLine->text() : QString();
    playAddress();
    m_form.showPlayedRow();
    keepReasonOverRow(before);
    // Cleared first: when the field cannot be read, the title is empty instead of the previous
    // row's.
    m_playedTitle.clear();
    step([this] { m_playedTitle = displayText(m_data->field(m_titleColumn)); });
    if (!m_rememberedColumn.isEmpty())
        step([this] { m_memory->rememberPlayed(displayText(m_data->field(m_rememberedColumn))); });
    m_controls->played();
}

void PlayerCore::playAddress()
{
    QString address;
    step([&] { address = m_form.playAddress(); });
    // Null means the form's step failed: the player keeps what it had. An empty but non-null
    // address goes on to the check.
    if (address.isNull()) return;
    // Only web addresses are played from the catalogue; a value that names anything else is
    // refused, and the step fails.
    const CheckedAddress checked = checkWebAddress(address);
    if (!checked.accepted()) {
        m_deadEntries->refused();
        m_lastReason = checked.refusal();
        showReason(m_lastReason);
        showWaiting();
        return;
    }
    step([&] { m_player->setUrl(checked.readable()); });
}

void PlayerCore::showReason(const QString &text)
{
    if (!m_statusLine) return;
    // Only the first reason saves the row's line; a second would save the first reason's text in
    // its place.
    if (m_reason.isEmpty()) m_rowLine = m_statusLine->text();
    m_reason = text;
    m_statusLine->setText(text);
}

void PlayerCore::showWaiting()
{
    // Writes the label but leaves m_reason alone. tick() comes here every time, so the time left
    // counts down on the line.
    if (!m_statusLine || !m_deadEntries->waiting()) return;
    m_statusLine->setText(DeadEntryGuard::waitingText(m_deadEntries->deadInARow(), m_lastReason,
                                                      m_deadEntries->untilRetry()));
}

void PlayerCore::keepReasonOverRow(const QString &before)
{
    if (!m_statusLine || m_reason.isEmpty()) return;
    // The form has shown the new row; the reason stays over it until the title plays. A form
    // that leaves the line as it was keeps the line from before the reason.
    const QString shown = m_statusLine->text();
    // With reason R on the line, a form that writes B for the new row gets B kept in m_rowLine and
    // R put back; tick() shows B once a title has played.
    if (shown != before) m_rowLine = shown;
    if (shown != m_reason) m_statusLine->setText(m_reason);
}

void PlayerCore::playedOutsideList(const QString &title)
{
    m_deadEntries->reset();
    m_deadEntries->played();
    m_playedTitle = title;
    m_controls->played();
}

void PlayerCore::playFromAdvance()
{
    // Up only during this call, so play() can tell the advance from the user and keeps the count.
    m_advancing = true;
    play();
    m_advancing = false;
}

void PlayerCore::tick()
{
    if (m_ctx.mediaControls.target() == m_controls.get()) m_ctx.mediaControls.update();
    const bool mayAdvance = m_deadEntries->mayAdvance();
    // The reason goes only when a title has really played, not when one is merely put into the
    // player; then the row's own line returns.
    if (!m_reason.isEmpty() && m_player->titlePlayed()) {
        m_reason.clear();
        if (m_statusLine) m_statusLine->setText(m_rowLine);
    }
    showWaiting();
    // Comes last because the advance can call play(), which writes a new row or reason to the same
    // line.
    if (mayAdvance) m_advance->tick();
}

void PlayerCore::listShown()
{
    // Only the first list: every later one starts at its first row, as the forms say.
    if (m_firstListShown) return;
    // Set even when no column is remembered, so later lists are left alone in either case.
    m_firstListShown = true;
    if (!m_rememberedColumn.isEmpty()) m_memory->selectPlayed(*m_data, m_rememberedColumn);
}

} // namespace site
