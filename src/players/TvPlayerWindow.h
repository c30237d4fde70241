#pragma once

#include "players/PlayerWindow.h"

#include <array>

namespace site {

// The TV player `music`: the TV server's videos in a grid, the chosen row in the embedded
// player, automatic advance every second, featured directories and the all-videos list.
class TvPlayerWindow : public PlayerWindow
{
    Q_OBJECT
public:
    static constexpr int kFeaturedButtons = 19;

    TvPlayerWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                   QWidget *parent = nullptr);
    ~TvPlayerWindow() override;

    void load() override;

    void onAllVideosClicked(); // MP4
    void onFeaturedClicked(int index) override;
    void onDownloadClicked();
    void onWebClicked();

    int featuredPid(int index) const { return m_featuredPids.at(index); }

protected:
    QString playAddress() const override;
    void showPlayedRow() override;

private:
    QString tvIp() const;
    QString tvServerPattern() const;
    void showArticles(const QString &sql, const QVariantList &params);
    void fillFeaturedButtons();
    void updateTvVideosCount();
    void updateAllVideosCount();

    std::array<int, 31> m_featuredPids{};
    QPushButton *m_allVideosButton = nullptr;
    QLineEdit *m_playedIdText = nullptr;
};

} // namespace site
