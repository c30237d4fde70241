#pragma once

#include <QString>

namespace site {

class DataControl;
class MediaPlayer;
class StateStore;

// What a player window keeps between runs: its volume and the entry it played last. The repeat
// tick is not kept: it opens unticked, as the form says, so a screen once left repeating one
// title does not start the next day repeating it.
class PlayerMemory
{
public:
    PlayerMemory(StateStore &store, const QString &window);

    void restore(MediaPlayer &player) const;
    void save(const MediaPlayer &player);
    void rememberPlayed(const QString &key);
    // Makes the entry played last current when the list shows it, without playing it. Only the
    // rows the list has fetched so far are searched: a long list is not read to its end.
    void selectPlayed(DataControl &data, const QString &column) const;

private:
    QString key(const char *what) const;

    StateStore &m_store;
    QString m_window;
};

} // namespace site
