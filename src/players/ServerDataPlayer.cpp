/*
 * Feeds the grid, the button captions and the play mode of a player window from the server-data
 * database. The connection string has to be built first, since the window's own connection, the
 * grid and the background counts all use it. Settings and featured rows are read over the window's
 * connection and so belong inside withServerDataConnection. showRows and countRows take the same
 * RowFilter, so a caller can show and count the same rows.
 */
#include "players/ServerDataPlayer.h"

#include "catalogue/ConnectionString.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Ui.h"
#include "players/CountCaption.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace site {

// "avi|flv" gives two fragments, while "avi" alone gives none.
QStringList typeFilterFrom(const QString &classNames)
{
    if (!classNames.contains(QLatin1Char('|'))) return {};
    return classNames.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

ServerDataPlayer::ServerDataPlayer(AppContext &ctx, const QString &name,
                                   std::unique_ptr<MediaPlayer> player, QWidget *parent)
    : PlayerWindow(ctx, name, kFeaturedButtons, QStringLiteral("媒体地址"), std::move(player),
                   parent)
{
    // The form's design binding of column 1; the lists bind only column 0.
    grid().setDataField(1, QStringLiteral("addtime"));
}

void ServerDataPlayer::buildDataConnectionString()
{
    m_dataConnectionString =
        serverDataConnectionString(ctx().state.dataServerHost, ctx().databasePassword());
}

void ServerDataPlayer::withServerDataConnection(const std::function<void()> &work)
{
    // Made before the open, so that the close also follows a failed open. An exception from work
    // still passes on to the caller. Calls must not be nested: the inner one would close the
    // connection the outer one is still using.
    struct CloseAtEnd
    {
        Connection &connection;
        ~CloseAtEnd() { connection.close(); }
    } closeAtEnd{m_serverDataConnection};
    m_serverDataConnection.open(m_dataConnectionString, ctx().backend());
    work();
}

namespace {

QString countStatement(const QString &table, const RowFilter &rows)
{
    // Both places are filled in one arg call, so the % signs of like patterns in the condition are
    // not taken for places of their own.
    return QStringLiteral("select count(id) from %1 where %2").arg(table, rows.where);
}

} // namespace

ConnectionSource ServerDataPlayer::dataSource() const
{
    return {m_dataConnectionString, ctx().backend()};
}

void ServerDataPlayer::countInto(QPushButton *button, const QString &name, const QString &sql,
                                 const QVariantList &params)
{
    countIntoCaption(ctx(), dataSource(), button, name, sql, params, name + QStringLiteral("（"),
                     QStringLiteral("个）"));
}

void ServerDataPlayer::countRows(QPushButton *button, const QString &name, const QString &table,
                                 const RowFilter &rows)
{
    countInto(button, name, countStatement(table, rows), rows.params);
}

void ServerDataPlayer::countOf(QPushButton *button, const QString &name, const QString &written)
{
    countInto(button, name, statementFor(dialect(), written), {});
}

void ServerDataPlayer::rebuildTypeFilter()
{
    // Emptied before the read: if that throws, no fragments of an earlier read stay behind.
    ctx().state.extraVideoNameFragments.clear();
    ctx().state.extraVideoNameFragments =
        typeFilterFrom(displayText(SiteRows(m_serverDataConnection).typeFilter()));
}

bool ServerDataPlayer::favouritesSwitchOn() const
{
    return displayText(SiteRows(m_serverDataConnection).favouritesSwitch()) ==
           QStringLiteral("开放");
}

bool ServerDataPlayer::musicMode() const
{
    return ctx().musicCaption.isMusicMode(ctx().text(ConfigText::MusicModeBanner));
}

void ServerDataPlayer::setMusicMode()
{
    ctx().musicCaption.setMusicMode(ctx().text(ConfigText::MusicModeBanner));
}

void ServerDataPlayer::setModeCaption(const QString &caption)
{
    ctx().musicCaption.set(caption);
}

void ServerDataPlayer::fillFeatured(const QString &sql, const char *captionColumn,
                                    const char *slotColumn)
{
    m_featuredSlots.clear();
    m_serverDataConnection.walk(statementFor(dialect(), sql), {}, [&](const QSqlRecord &row) {
        // The number of slots so far is the index of the next button, which keeps slot n and
        // button n together. The return below ends only this row's call. With 5 rows, buttons 0 to
        // 4 are filled and disabling starts at 5.
        const int n = int(m_featuredSlots.size());
        if (n >= kFeaturedButtons) return;
        m_featuredSlots << row.value(QString::fromLatin1(slotColumn));
        setFeaturedCaption(n, displayText(row.value(QString::fromLatin1(captionColumn))));
    });
    disableFeaturedFrom(int(m_featuredSlots.size()));
}

void ServerDataPlayer::showRows(const QString &table, const RowFilter &rows, const QString &order,
                                const QString &titleField)
{
    QString sql = QStringLiteral("select * from %1 where %2").arg(table, rows.where);
    if (!order.isEmpty()) sql += QStringLiteral(" order by ") + order;
    showList(m_dataConnectionString, sql, rows.params, titleField);
}

void ServerDataPlayer::showStatement(const QString &written, const QString &titleField)
{
    showList(m_dataConnectionString, statementFor(dialect(), written), {}, titleField);
}

RowFilter ServerDataPlayer::videoType(bool widenedByTypeFilter) const
{
    RowFilter f{QStringLiteral("pname like '%mp4%' or pname like '%MOV%'"), {}};
    if (widenedByTypeFilter) {
        for (const QString &fragment : ctx().state.extraVideoNameFragments) {
            f.where += QStringLiteral(" or pname like ?");
            f.params << QStringLiteral("%") + fragment + QStringLiteral("%");
        }
    }
    // The parentheses hold the or chain together when both() joins it with and, which binds
    // tighter. With the fragment "avi" the condition is (pname like '%mp4%' or pname like '%MOV%'
    // or pname like ?) and the parameter is %avi%.
    f.where = QStringLiteral("(") + f.where + QStringLiteral(")");
    return f;
}

// The parameters of a come first because its ? marks do. No parentheses are added, so a condition
// with an or at its top level has to bring its own.
RowFilter ServerDataPlayer::both(const RowFilter &a, const RowFilter &b)
{
    return {a.where + QStringLiteral(" and ") + b.where, a.params + b.params};
}

void ServerDataPlayer::onFeaturedClicked(int index)
{
    withServerDataConnection([&] {
        const RowFilter rows = featuredRows(index);
        const QString slot = displayText(m_featuredSlots.value(index));
        // The caption shows the list at once and its count when the count is in, unless the
        // caption has changed by then.
        const QString caption = QStringLiteral("正在播放MP4...   [") +
                                featuredButton(index)->text() + QStringLiteral("] >> pid:") + slot;
        setModeCaption(caption);
        showRows(QStringLiteral("Performance"), rows, featuredOrder(), QStringLiteral("pname"));
        ctx().counts.start(
            dataSource(), countStatement(QStringLiteral("Performance"), rows), rows.params, this,
            ctx().dialogs, featuredButton(index)->text(), [this, caption](const QString &count) {
                if (ctx().musicCaption.text() != caption) return;
                setModeCaption(caption + QStringLiteral(" >> 共") + count + QStringLiteral(" 个"));
            });
        // Comes last, so that a list that fails leaves the upload category as it was.
        chooseFeatured(index, slot);
    });
}

} // namespace site
