#pragma once

#include "platform/SiteWindow.h"
#include "players/MediaPlayer.h"

#include <array>
#include <functional>
#include <memory>

class QPushButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QGroupBox;
class QTimer;

namespace site {

class AppContext;
class DataControl;
class DataGrid;
class AutoAdvance;

// The TV player `music`: the TV server's videos in a grid, the chosen row in the embedded
// player, automatic advance every second, featured directories and the all-videos list.
class TvPlayerWindow : public SiteWindow
{
    Q_OBJECT
public:
    static constexpr int kFeaturedButtons = 19;

    // The player is the window's; null gives the real Qt Multimedia player.
    TvPlayerWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                   QWidget *parent = nullptr);
    ~TvPlayerWindow() override;

    void load() override;

    // Handlers, named after their events.
    void onCommand1Clicked(); // 播放
    void onTimer1();
    void onCommand8Clicked(); // 下载
    void onCommand4Clicked(); // web
    void onCommand5Clicked(); // MP4
    void onCommand7Clicked(int index);

    DataControl &Adodc1() { return *m_adodc1; }
    MediaPlayer &WindowsMediaPlayer1() { return *m_player; }
    QPushButton *Command7(int index) const { return m_command7.at(index); }
    QTimer *Timer1() const { return m_timer1; }
    int featuredPid(int index) const { return m_featuredPids.at(index); }

private:
    void buildUi();
    void connectHandlers();
    QString tvIp() const;
    QString tvServerPattern() const;
    void showList(const QString &sql, const QVariantList &params);
    void fillFeaturedButtons();
    void updateCountCaption();
    void showWindow(const QString &name);

    AppContext &m_ctx;
    std::unique_ptr<MediaPlayer> m_player;
    DataControl *m_adodc1 = nullptr;
    DataGrid *m_dataGrid1 = nullptr;
    std::unique_ptr<AutoAdvance> m_advance;
    std::array<int, 31> m_featuredPids{};
    std::array<QPushButton *, kFeaturedButtons> m_command7{};
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_command8 = nullptr;
    QPushButton *m_command9 = nullptr;
    QPushButton *m_command10 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QTimer *m_timer1 = nullptr;
    bool m_inTick = false;
};

} // namespace site
