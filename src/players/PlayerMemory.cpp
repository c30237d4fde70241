/*
 * Keeps a window's volume and the entry it played last in the StateStore, under keys made from the
 * window's name, so differently named windows do not share them.
 */
#include "players/PlayerMemory.h"

#include "platform/StateStore.h"
#include "platform/Text.h"
#include "players/DataControl.h"
#include "players/MediaPlayer.h"

#include <QSqlRecord>

namespace site {

PlayerMemory::PlayerMemory(StateStore &store, const QString &window)
    : m_store(store), m_window(window)
{
}

QString PlayerMemory::key(const char *what) const
{
    // For a window named W, "volume" becomes "players/W/volume". Renaming a window therefore loses
    // what it had stored.
    return QStringLiteral("players/") + m_window + QLatin1Char('/') + QLatin1String(what);
}

void PlayerMemory::restore(MediaPlayer &player) const
{
    player.setVolume(m_store.number(key("volume"), player.volume(), 0, 100));
}

void PlayerMemory::save(const MediaPlayer &player)
{
    m_store.setValue(key("volume"), player.volume());
    // Written by earlier versions; nothing reads it.
    m_store.remove(key("repeat"));
}

void PlayerMemory::rememberPlayed(const QString &entry)
{
    m_store.setValue(key("lastPlayed"), entry);
}

void PlayerMemory::selectPlayed(DataControl &data, const QString &column) const
{
    const QString played = m_store.value(key("lastPlayed")).toString();
    if (played.isEmpty()) return;
    const ListModel *model = data.model();
    const int c = model->record().indexOf(column);
    // indexOf gives -1 for a column the list does not have; the current row then stays.
    if (c < 0) return;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Compared as displayText, the form in which PlayerCore::play() stores the entry. Among
        // equal entries the first row wins.
        if (displayText(model->index(row, c).data()) == played) {
            data.setCurrentRow(row);
            return;
        }
    }
}

} // namespace site
