#pragma once

#include "platform/SiteWindow.h"
#include "players/MediaPlayer.h"
#include "players/PlayerCore.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QVBoxLayout;

namespace site {

class AppContext;
class BrowserControl;
class DataControl;
class DataGrid;
class DeadEntryGuard;
class ListFlow;
class LocalPlayList;
class PlayerControls;
class StatusLine;

// My music `mp3`: the catalogue's music uploads in a grid played from the music site, a search
// over every catalogue title, the site's MP3 upload page, and a play list of local files. The
// one-second advance always moves over the network list; local files play through the same
// player. The player core brings the keys, the dead entries (told in `Label7`), the remembered
// volume and repeat tick and the desktop's media controls.
class Mp3Window : public SiteWindow
{
    Q_OBJECT
public:
    static constexpr int kUploadTab = 1;

    // The player is the window's; null gives the real Qt Multimedia player.
    explicit Mp3Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                       QWidget *parent = nullptr);
    ~Mp3Window() override;

    void load() override;

    void onSearch();                         // Command11, Enter in Text1
    void onPlayClicked() { m_core->play(); } // Command7: the current network row
    void onPauseClicked();                   // Command8
    void onTimer() { m_core->tick(); }       // Timer1
    void onSettingsClicked();                // Toolbar1's second button
    void onAllSongsChosen();                 // do1 "全部歌曲"

    PlayerCore &core() { return *m_core; }
    DataControl &dataControl() { return m_core->dataControl(); }
    // Load is under way: its list has not arrived, or what follows it has not run yet.
    bool loadPending() const;
    MediaPlayer &player() { return m_core->player(); }
    LocalPlayList &localList() { return *m_local; }
    QTimer *timer() const { return m_core->timer(); }
    DeadEntryGuard &deadEntries() { return m_core->deadEntries(); }
    // The upload page's browser, made when its tab is first shown.
    BrowserControl *browser() const { return m_browser.get(); }
    QString uploadAddress() const { return m_uploadAddress; }

private:
    QString playAddress() const;
    void showPlayedRow();
    void buildUi();
    QWidget *buildSongsTab();
    QWidget *buildSongInfo();
    void onTabShown(int index);
    QString musicSiteAddress() const;
    void showAllSongs(std::function<void()> then = {});

    AppContext &m_ctx;
    std::unique_ptr<PlayerCore> m_core;
    std::unique_ptr<PlayerControls> m_controls;
    ListFlow *m_lists = nullptr;
    std::unique_ptr<BrowserControl> m_browser;
    QString m_connectionString;
    QString m_uploadAddress;
    // The address of the row being played, empty when it could not be had.
    mutable QString m_rowAddress;

    DataGrid *m_grid = nullptr;
    QToolBar *m_toolbar = nullptr;
    QAction *m_settingsAction = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_uploadPage = nullptr;
    QVBoxLayout *m_uploadLayout = nullptr;
    LocalPlayList *m_local = nullptr;
    QLineEdit *m_searchText = nullptr;
    QPushButton *m_searchButton = nullptr;
    QLabel *m_songName = nullptr;
    StatusLine *m_uploadTime = nullptr;
    QComboBox *m_playList = nullptr;
    QComboBox *m_secondList = nullptr;
    QCheckBox *m_repeatCheck = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
};

} // namespace site
