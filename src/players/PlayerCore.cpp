#include "players/PlayerCore.h"

#include "platform/Guard.h"
#include "platform/SiteWindow.h"
#include "platform/Text.h"
#include "players/AutoAdvance.h"
#include "players/DataControl.h"
#include "players/DeadEntryGuard.h"
#include "players/MediaPlayer.h"
#include "players/PlayerControls.h"
#include "players/PlayerMemory.h"
#include "startup/AppContext.h"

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
    m_data = new DataControl(ctx.backend(), &window);
    m_data->setObjectName(QStringLiteral("Adodc1"));
    m_timer = new QTimer(&window);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_advance = std::make_unique<AutoAdvance>(
        *m_data, *m_player, [this] { return m_repeatCheck && m_repeatCheck->isChecked(); },
        [this] { playFromAdvance(); });
    m_deadEntries = std::make_unique<DeadEntryGuard>(*m_player);
    m_player->setErrorHandler([this](const QString &reason) {
        if (m_statusLine) m_statusLine->setText(DeadEntryGuard::deadText(reason));
    });
    m_memory = std::make_unique<PlayerMemory>(ctx.store, window.objectName());
    connectGuardedTick(m_timer, this, ctx.dialogs, [this] { tick(); });
}

PlayerCore::~PlayerCore()
{
    m_ctx.mediaControls.forget(m_controls.get());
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
    m_deadEntries->played();
    step([this] { m_player->setUrl(m_form.playAddress()); });
    m_form.showPlayedRow();
    m_playedTitle.clear();
    step([this] { m_playedTitle = displayText(m_data->field(m_titleColumn)); });
    if (!m_rememberedColumn.isEmpty())
        step([this] { m_memory->rememberPlayed(displayText(m_data->field(m_rememberedColumn))); });
    m_ctx.mediaControls.setTarget(m_controls.get());
}

void PlayerCore::playedOutsideList(const QString &title)
{
    m_deadEntries->reset();
    m_deadEntries->played();
    m_playedTitle = title;
    m_ctx.mediaControls.setTarget(m_controls.get());
}

void PlayerCore::playFromAdvance()
{
    m_advancing = true;
    play();
    m_advancing = false;
}

void PlayerCore::tick()
{
    if (m_ctx.mediaControls.target() == m_controls.get()) m_ctx.mediaControls.update();
    if (!m_deadEntries->mayAdvance()) {
        if (m_statusLine && m_deadEntries->deadInARow() >= DeadEntryGuard::kLimit)
            m_statusLine->setText(DeadEntryGuard::stoppedText(m_player->errorText()));
        return;
    }
    m_advance->tick();
}

void PlayerCore::listShown()
{
    if (!m_rememberedColumn.isEmpty()) m_memory->selectPlayed(*m_data, m_rememberedColumn);
}

} // namespace site
