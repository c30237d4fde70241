#pragma once

#include "platform/MediaControls.h"

#include <QObject>

class QCheckBox;
class QKeySequence;
class QPushButton;

namespace site {

class DataGrid;
class PlayerCore;
class SiteWindow;
class StatusLine;

// What every player window adds to its form around its player core: the play button, the
// repeat box kept in step with the core, the status line that tells the core's reason, the keys
// (Space play/pause, Enter on a grid row, Ctrl+Right and Ctrl+Left for the next and previous
// row, Ctrl+R for repeat, a double click on a row), the Tab order of its layout, and the
// desktop's media controls.
class PlayerControls : public QObject, public MediaTarget
{
    Q_OBJECT
public:
    PlayerControls(PlayerCore &core, SiteWindow &window, QPushButton *playButton,
                   QCheckBox *repeatCheck, DataGrid *grid, StatusLine *reasonLine);
    ~PlayerControls() override;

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
    // The window played: the desktop's controls drive it from now on.
    void played();
    // The desktop is told what changed, when it drives this window.
    void tellDesktop();
    void addKey(const QKeySequence &key, const QString &what, void (PlayerCore::*action)());
    void run(const QString &what, void (PlayerCore::*action)());

    PlayerCore &m_core;
    SiteWindow &m_window;
    DataGrid *m_grid;
    bool m_ordered = false;
};

} // namespace site
