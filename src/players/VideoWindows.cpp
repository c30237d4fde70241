// The two video windows' own decisions.
#include "catalogue/Dialect.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "players/VideoWindow.h"

namespace site {

V318Window::V318Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player, QWidget *parent)
    : VideoWindow(ctx, QStringLiteral("musicav"), std::move(player), parent)
{
    addListButton(QStringLiteral("Command9"), QStringLiteral("av2"),
                  [this] { showWindow(QStringLiteral("av2")); });
}

QString V318Window::loadCaption() const
{
    return m_ctx.text(ConfigText::V318Banner) + m_ctx.state.MediaBaseUrl +
           QStringLiteral("  ip：") + m_ctx.state.ServerHost;
}

void V318Window::fillFeaturedButtons()
{
    // No limit requested: only the first 17 rows are used.
    fillFeatured(SiteRows::childrenStatement(ClassRow::V318Featured), "ClassName", "ClassName");
}

QString V318Window::pinnedAndTaggedOrder() const
{
    return QStringLiteral("addtime desc");
}

QString V318Window::playFolder() const
{
    return QStringLiteral("/av_tessavane_com/");
}

void V318Window::showPlayedRow()
{
    VideoWindow::showPlayedRow();
    step([this] { setWindowTitle(m_player->url()); });
}

RowFilter V318Window::featuredRows(int index) const
{
    return both(tagged(), {QStringLiteral("pid_key = ?"), {featuredSlot(index)}});
}

QString V318Window::featuredOrder() const
{
    return QStringLiteral("addtime desc");
}

Av2Window::Av2Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player, QWidget *parent)
    : VideoWindow(ctx, QStringLiteral("av2"), std::move(player), parent)
{
}

QString Av2Window::loadCaption() const
{
    return m_ctx.text(ConfigText::Av2Banner) + m_ctx.state.DataServerHost +
           QStringLiteral("  ip：") + m_ctx.state.ServerHost;
}

void Av2Window::fillFeaturedButtons()
{
    fillFeatured(QStringLiteral("select top 17 * from Performance where  title15 ='开放目录'  "),
                 "title", "id");
}

QString Av2Window::pinnedAndTaggedOrder() const
{
    return QStringLiteral("pname desc");
}

QString Av2Window::playFolder() const
{
    return musicMode() ? QStringLiteral("/fujianfiles/") : QStringLiteral("/admin/v/2/");
}

RowFilter Av2Window::featuredRows(int index) const
{
    return both(videoType(false), {QStringLiteral("pid = ?"), {featuredSlot(index)}});
}

QString Av2Window::featuredOrder() const
{
    return QStringLiteral("pname desc");
}

} // namespace site
