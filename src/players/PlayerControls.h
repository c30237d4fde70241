#pragma once

#include "platform/MediaControls.h"

#include <QObject>

namespace site {

class PlayerCore;

// The controls every player window adds to its form, through its player core: the keys (Space
// play/pause, Enter on a grid row, Ctrl+Right and Ctrl+Left for the next and previous row, Ctrl+R
// for repeat, a double click on a row), the Tab order of its layout, and the desktop's media
// controls.
class PlayerControls : public QObject, public MediaTarget
{
    Q_OBJECT
public:
    explicit PlayerControls(PlayerCore &core);
    ~PlayerControls() override;

    // The window played: the desktop's controls drive it from now on.
    void played();

    // Pauses a playing title, resumes a paused one and otherwise plays the current row.
    void playPause();
    // The next row (the first after the last) or the previous row (no further than the first),
    // played.
    void next();
    void previous();
    void toggleRepeat();
    // Plays the grid's row.
    void playRow(int row);

    void mediaPlayPause() override;
    void mediaPlay() override;
    void mediaPause() override;
    void mediaStop() override;
    void mediaNext() override;
    void mediaPrevious() override;
    void mediaRaise() override;
    Status mediaStatus() const override;
    QString mediaTitle() const override;
    QString mediaAddress() const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addKey(const QKeySequence &key, const QString &what, void (PlayerControls::*action)());
    void run(const QString &what, void (PlayerControls::*action)());

    PlayerCore &m_core;
    bool m_ordered = false;
};

} // namespace site
