#include "players/PlayerCore.h"

#include "core/AppContext.h"
#include "platform/Failure.h"
#include "platform/Text.h"
#include "platform/WebAddress.h"
#include "players/AutoAdvance.h"
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/MediaPlayer.h"
#include "players/PlayerMemory.h"

#include <QTimer>

namespace site {

PlayerCore::PlayerCore(AppContext &ctx, const QString &name, std::unique_ptr<MediaPlayer> player,
                       PlayerForm form)
    : m_ctx(ctx), m_player(std::move(player)), m_form(std::move(form))
{
    m_data = new DataControl(ctx.backend(), this);
    m_data->setObjectName(QStringLiteral("Adodc1"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_advance = std::make_unique<AutoAdvance>(
        *m_data, *m_player, [this] { return m_repeat; }, [this] { playFromAdvance(); });
    m_deadEntries = std::make_unique<DeadEntryGuard>(*m_player);
    m_player->setErrorHandler([this](const QString &reason) {
        // Counted when it arrives, however late: a title that never really played is dead.
        m_deadEntries->failed();
        m_lastReason = reason;
        setReason(DeadEntryGuard::deadText(reason));
        showReason();
        noteState();
    });
    m_memory = std::make_unique<PlayerMemory>(ctx.store, name);
    m_memory->restore(*m_player);
    // Rows may arrive after the call that asked for them: a list shown is what the data
    // control says, whenever it says it.
    connect(m_data, &DataControl::refreshed, this, &PlayerCore::listShown);
    connectGuardedTick(m_timer, this, ctx.dialogs, [this] { tick(); });
}

PlayerCore::~PlayerCore()
{
    m_player->setErrorHandler(nullptr);
    m_memory->save(*m_player);
}

bool PlayerCore::step(const std::function<void()> &fn, QString *why)
{
    try {
        fn();
        return true;
    } catch (const Failure &failure) {
        if (why) *why = failure.message();
        return false;
    }
}

void PlayerCore::setRepeat(bool on)
{
    if (m_repeat == on) return;
    m_repeat = on;
    emit repeatChanged(on);
}

void PlayerCore::play()
{
    // A play of the user's own starts the count of dead entries afresh.
    if (!m_advancing) m_deadEntries->reset();
    if (m_data->eof()) return;
    m_deadEntries->played();
    playAddress();
    if (m_form.showRow) m_form.showRow();
    QString title;
    step([&] { title = displayText(m_data->field(m_titleColumn)); });
    if (!m_rememberedColumn.isEmpty())
        step([this] { m_memory->rememberPlayed(displayText(m_data->field(m_rememberedColumn))); });
    noteTitle(title);
    showReason();
    noteState();
}

void PlayerCore::playAddress()
{
    QString address;
    QString why;
    if (m_form.address && !step([&] { address = m_form.address(); }, &why)) {
        // The row's address cannot be had (a value missing, the catalogue out of reach): the
        // title counts as dead like one that fails, and the status line says why.
        m_deadEntries->refused();
        m_lastReason = why;
        setReason(DeadEntryGuard::deadText(why));
        return;
    }
    if (address.isNull()) return;
    // Only web addresses are played from the catalogue; a value that names anything else is
    // refused, and the step fails.
    const CheckedAddress checked = checkWebAddress(address);
    if (!checked.accepted()) {
        m_deadEntries->refused();
        m_lastReason = checked.refusal();
        setReason(m_lastReason);
        return;
    }
    if (step([&] { m_player->setUrl(checked.readable()); })) ++m_titles;
}

void PlayerCore::showReason()
{
    const QString shown =
        m_deadEntries->waiting()
            ? DeadEntryGuard::waitingText(m_deadEntries->deadInARow(), m_lastReason,
                                          m_deadEntries->untilRetry())
            : m_reason;
    if (shown == m_shownReason) return;
    m_shownReason = shown;
    emit reasonChanged(shown);
}

void PlayerCore::setReason(const QString &reason)
{
    m_reason = reason;
    m_titlesAtReason = m_titles;
}

void PlayerCore::noteTitle(const QString &title)
{
    m_playedTitle = title;
    emit titleChanged(title);
}

void PlayerCore::noteState()
{
    const PlayState state = m_player->playState();
    if (state == m_state) return;
    m_state = state;
    emit stateChanged(state);
}

void PlayerCore::playedOutsideList(const QString &title)
{
    ++m_titles;
    m_deadEntries->reset();
    m_deadEntries->played();
    noteTitle(title);
    showReason();
    noteState();
}

void PlayerCore::playFromAdvance()
{
    m_advancing = true;
    play();
    m_advancing = false;
}

void PlayerCore::tick()
{
    noteState();
    if (m_deadEntries->stalled()) {
        // A title that stands still while it should play is dead like one that failed; it is
        // stopped, so that the advance and its waits go on.
        m_lastReason = DeadEntryGuard::stallReason();
        setReason(DeadEntryGuard::deadText(m_lastReason));
        m_player->stop();
        noteState();
    }
    const bool mayAdvance = m_deadEntries->mayAdvance();
    // The reason goes once a title that went in after it plays: the one it was about may
    // have played before it failed, or be one that never went in.
    if (!m_reason.isEmpty() && m_titles > m_titlesAtReason && m_player->titlePlayed())
        m_reason.clear();
    showReason();
    if (mayAdvance) m_advance->tick();
}

void PlayerCore::playPause()
{
    switch (m_player->playState()) {
    case PlayState::Playing:
    case PlayState::Buffering:
        m_player->pause();
        break;
    case PlayState::Paused:
        m_deadEntries->reset();
        m_player->play();
        break;
    default:
        play();
        break;
    }
    showReason();
    noteState();
}

void PlayerCore::next()
{
    // The next rows are still being read: nothing to move to yet.
    if (m_data->isEmpty() || m_data->waitsForNextRow()) return;
    if (!m_data->eof()) m_data->moveNext();
    if (m_data->eof()) m_data->moveFirst();
    play();
}

void PlayerCore::previous()
{
    if (m_data->isEmpty()) return;
    if (m_data->eof() || m_data->currentRow() <= 0)
        m_data->moveFirst();
    else
        m_data->setCurrentRow(m_data->currentRow() - 1);
    play();
}

void PlayerCore::playRow(int row)
{
    if (row < 0) return;
    m_data->setCurrentRow(row);
    play();
}

void PlayerCore::stopAndHold()
{
    m_deadEntries->hold();
    m_player->stop();
    noteState();
}

void PlayerCore::listShown()
{
    // Only the first list: every later one starts at its first row, as the forms say.
    if (m_firstListShown) return;
    m_firstListShown = true;
    if (!m_rememberedColumn.isEmpty()) m_memory->selectPlayed(*m_data, m_rememberedColumn);
}

} // namespace site
