#pragma once

#include "platform/SiteWindow.h"
#include "players/MediaPlayer.h"
#include "players/PlayerCore.h"

#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QTimer;
class QColor;

namespace site {

class AppContext;
class DataControl;
class DataGrid;
class DeadEntryGuard;
class PlayerControls;

// The layout the TV-style player windows share around the player core: the player with the
// status lines and the play row, the grid with its buttons, and the featured column with its
// upload button. A window adds its own lists, the play address and labels of its rows, and its
// captions.
class PlayerWindow : public SiteWindow, public PlayerForm
{
    Q_OBJECT

public:
    // The player is the window's; null gives the real Qt Multimedia player. infoName is the
    // accessible name of the text box in the play row.
    PlayerWindow(AppContext &ctx, const QString &name, int featuredButtons, const QString &infoName,
                 std::unique_ptr<MediaPlayer> player, QWidget *parent = nullptr);
    ~PlayerWindow() override;

    // Play: nothing without a current row; otherwise the address goes into the player and the
    // window shows the row, each step skipped when it fails.
    void onPlayClicked() { m_core->play(); }
    // The one-second advance.
    void onTimer() { m_core->tick(); }
    virtual void onFeaturedClicked(int index) = 0;

    DataControl &dataControl() { return *m_data; }
    DataGrid &grid() { return *m_grid; }
    MediaPlayer &player() { return *m_player; }
    QTimer *timer() const { return m_timer; }
    PlayerControls &controls() { return m_core->controls(); }
    const DeadEntryGuard &deadEntries() const { return m_core->deadEntries(); }
    DeadEntryGuard &deadEntries() { return m_core->deadEntries(); }
    int featuredCount() const { return int(m_featuredButtons.size()); }
    QPushButton *featuredButton(int index) const { return m_featuredButtons.at(index); }

protected:
    AppContext &ctx() const { return m_ctx; }

    // M1: the data control gets the connection string and record source, the grid is bound
    // (column 0 to titleField, column 1 to timeField unless empty) and the control refreshed.
    void showList(const QString &connectionString, const QString &sql, const QVariantList &params,
                  const QString &titleField, const QString &timeField = {});
    // The entry played last is remembered by this column and made current again (not played)
    // when a list shows it.
    void rememberPlayedBy(const QString &column) { m_core->rememberPlayedBy(column); }
    // The current row's value of a column in its text form; throws without it.
    QString field(const char *column) const;
    // The two status lines of a played entry: "播放中：【id】 title" and its upload time and
    // size, each a step of its own.
    void showEntry(const char *idColumn, const char *titleColumn, const char *timeColumn,
                   const char *sizeColumn);
    // Runs one step of a play; a step that fails is skipped and the next one runs.
    static void step(const std::function<void()> &fn) { PlayerCore::step(fn); }

    // A button in the row under the grid, or in the bottom row beside the featured overflow.
    QPushButton *addListButton(const QString &name, const QString &caption,
                               std::function<void()> handler);
    QPushButton *addBottomButton(const QString &name, const QString &caption,
                                 std::function<void()> handler);
    // A text box at the end of the play row.
    QLineEdit *addPlayRowText(const QString &name, const QString &accessibleName);
    // The play button and the repeat box in a colour of their own.
    void setPlayRowColour(const QColor &colour);
    // The text box at the start of the play row (Text1).
    void setInfoText(const QString &text);
    // The two status lines under the player.
    void setStatusLine(const QString &text);
    void setDetailLine(const QString &text);
    // The upload button of the featured column opens this window.
    void openOnUpload(const QString &window);

    // The featured column: button n shows caption; buttons from n on read "敬请期待" and are
    // disabled, and so is the upload button until a featured entry is chosen.
    void setFeaturedCaption(int index, const QString &caption);
    void disableFeaturedFrom(int index);
    // A featured entry chosen: its button green, the upload button ready, the upload category
    // set to slot (as text) and the caption of the button.
    void chooseFeatured(int index, const QString &slot);

    // "explorer.exe " + address, minimised.
    void openInBrowser(const QString &address);
    void showWindow(const QString &name);
    // The TV site's index page on port 6818 of serverAddress.
    void openTvIndexPage();

private:
    void buildUi();
    QPushButton *addButton(QHBoxLayout *row, const QString &name, const QString &caption,
                           std::function<void()> handler);

    AppContext &m_ctx;
    std::unique_ptr<PlayerCore> m_core;
    // The core's parts, at hand.
    MediaPlayer *m_player = nullptr;
    DataControl *m_data = nullptr;
    QTimer *m_timer = nullptr;

    DataGrid *m_grid = nullptr;
    QPushButton *m_playButton = nullptr;
    QCheckBox *m_repeatCheck = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QLineEdit *m_infoText = nullptr;
    QPushButton *m_uploadButton = nullptr;
    std::vector<QPushButton *> m_featuredButtons;
    QHBoxLayout *m_playRow = nullptr;
    QHBoxLayout *m_listRow = nullptr;
    QHBoxLayout *m_bottomRow = nullptr;
};

} // namespace site
