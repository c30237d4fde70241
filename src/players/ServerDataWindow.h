#pragma once

#include "players/ServerDataPlayer.h"

namespace site {

// The server-data player `musickqserver_data_Data`: the music entries and videos of the
// server-data database. One play button serves both kinds of row; the play mode kept in the TV
// player's caption decides which.
class ServerDataWindow : public ServerDataPlayer
{
    Q_OBJECT
public:
    ServerDataWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                     QWidget *parent = nullptr);

    void load() override;

    void onRecommendedClicked(); // 推荐
    void onAllMusicClicked();    // 全部
    void onVideosClicked();      // MP4
    void onDownloadClicked();
    void onWebClicked();

protected:
    QString playAddress() const override;
    void showPlayedRow() override;
    RowFilter featuredRows(int index) const override;
    QString featuredOrder() const override;

private:
    RowFilter videos(bool favouritesOn) const;
    void updateRecommendedCount();
    void updateAllMusicCount();
    void updateVideosCount(bool favouritesOn);

    QPushButton *m_recommendedButton = nullptr;
    QPushButton *m_allMusicButton = nullptr;
    QPushButton *m_videosButton = nullptr;
};

} // namespace site
