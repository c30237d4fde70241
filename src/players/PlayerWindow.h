#pragma once

#include "platform/SiteWindow.h"
#include "players/MediaPlayer.h"

#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QGroupBox;
class QHBoxLayout;
class QTimer;

namespace site {

class AppContext;
class DataControl;
class DataGrid;
class AutoAdvance;

// What every catalogue player window shares: the data control with its grid, the embedded
// player, the play button with the step-skipping play, the repeat box, the one-second advance,
// the status lines and the featured column with its upload button. A window adds its own lists,
// the play address and labels of its rows, and its captions.
class PlayerWindow : public SiteWindow
{
    Q_OBJECT
public:
    // The player is the window's; null gives the real Qt Multimedia player.
    PlayerWindow(AppContext &ctx, const QString &name, int featuredButtons,
                 std::unique_ptr<MediaPlayer> player, QWidget *parent = nullptr);
    ~PlayerWindow() override;

    // Play: nothing without a current row; otherwise the address goes into the player and the
    // window shows the row, each step skipped when it fails.
    void onPlayClicked();
    // The one-second advance.
    void onTimer();
    virtual void onFeaturedClicked(int index) = 0;

    DataControl &dataControl() { return *m_data; }
    DataGrid &grid() { return *m_grid; }
    MediaPlayer &player() { return *m_player; }
    QTimer *timer() const { return m_timer; }
    int featuredCount() const { return int(m_featuredButtons.size()); }
    QPushButton *featuredButton(int index) const { return m_featuredButtons.at(index); }

protected:
    // The address the current row plays from. Throws when a value it needs is missing.
    virtual QString playAddress() const = 0;
    // Shows the row that has just been put into the player (labels, captions).
    virtual void showPlayedRow() = 0;
    // Called after each list has been put into the grid.
    virtual void listShown() {}

    // M1: the data control gets the connection string and record source, the grid is bound
    // (column 0 to titleField, column 1 to timeField unless empty) and the control refreshed.
    void showList(const QString &connectionString, const QString &sql, const QVariantList &params,
                  const QString &titleField, const QString &timeField = {});
    // The current row's value of a column in its text form; throws without it.
    QString field(const char *column) const;
    // Runs one step of a play; a step that fails is skipped and the next one runs.
    static void step(const std::function<void()> &fn);

    // A button in the row under the grid, or in the bottom row beside the featured overflow.
    QPushButton *addListButton(const QString &name, const QString &caption,
                               std::function<void()> handler);
    QPushButton *addBottomButton(const QString &name, const QString &caption,
                                 std::function<void()> handler);
    // A text box at the end of the play row.
    QLineEdit *addPlayRowText(const QString &name, const QString &accessibleName);

    // The featured column: button n shows caption; buttons from n on read "敬请期待" and are
    // disabled, and so is the upload button until a featured entry is chosen.
    void setFeaturedCaption(int index, const QString &caption);
    void disableFeaturedFrom(int index);
    // A featured entry chosen: its button green, the upload button ready, the upload category
    // set to slot (as text) and the caption of the button.
    void chooseFeatured(int index, const QString &slot);

    // Download the current row's address in the browser; nothing without a current row.
    void downloadCurrentRow();
    // "explorer.exe " + address, minimised.
    void openInBrowser(const QString &address);
    void showWindow(const QString &name);

    AppContext &m_ctx;
    std::unique_ptr<MediaPlayer> m_player;
    DataControl *m_data = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_playButton = nullptr;
    QCheckBox *m_repeatCheck = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QLineEdit *m_infoText = nullptr;
    QPushButton *m_uploadButton = nullptr;
    std::vector<QPushButton *> m_featuredButtons;
    QGroupBox *m_featuredFrame = nullptr;
    QTimer *m_timer = nullptr;

private:
    void buildUi();
    QPushButton *addButton(QHBoxLayout *row, const QString &name, const QString &caption,
                           std::function<void()> handler);

    std::unique_ptr<AutoAdvance> m_advance;
    QHBoxLayout *m_playRow = nullptr;
    QHBoxLayout *m_listRow = nullptr;
    QHBoxLayout *m_bottomRow = nullptr;
    bool m_inTick = false;
};

} // namespace site
