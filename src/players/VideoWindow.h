#pragma once

#include "core/AppState.h"
#include "core/ClientConfig.h"
#include "players/ServerDataPlayer.h"

namespace site {

// What sets one video window apart from the other: all else they do alike.
struct VideoKind
{
    // The window's name (objectName and in the registry).
    QString name;
    // The caption after Load: this configured text, this address, "  ip：" and serverAddress.
    ConfigText captionText{};
    QString AppState::*captionAddress = nullptr;
    // The featured buttons: a statement sent as written (see statementFor), the column of a
    // button's caption and the column of its slot.
    QString featuredStatement;
    const char *featuredCaptionColumn = nullptr;
    const char *featuredSlotColumn = nullptr;
    // A featured list: the tagged rows or the videos whose featuredColumn is the slot.
    bool featuredAmongTagged = false;
    QString featuredColumn;
    // The order of the 推荐, 热点 and featured lists.
    QString listOrder;
    // The media folder of a row, below mediaBaseUrl, in video mode and in music mode.
    QString playFolder;
    QString musicModePlayFolder;
    // After a play the window's caption is the address played.
    bool captionIsPlayedAddress = false;
    // A list button (Command9) captioned with this window's name opens it; empty for none.
    QString otherWindow;

    // v318 (`musicav`): featured categories below their Class row, plays from
    // "/av_tessavane_com/", the played address becomes the caption, a button opens av2.
    static const VideoKind &v318();
    // av2: the open directories as featured entries, lists by file name, the play folder taken
    // from the play mode.
    static const VideoKind &av2();
};

// The video windows over the server-data database, `musicav` (v318) and `av2`: the tagged
// videos, pinned favourites, favourite videos and featured lists, played from a media folder of
// mediaBaseUrl. Their kind tells them apart.
class VideoWindow : public ServerDataPlayer
{
    Q_OBJECT
public:
    VideoWindow(AppContext &ctx, const VideoKind &kind,
                std::unique_ptr<MediaPlayer> player = nullptr, QWidget *parent = nullptr);

    void load() override;

    void onPinnedClicked();     // 推荐
    void onTaggedClicked();     // 热点
    void onFavouritesClicked(); // MP4
    // Builds the connection string anew, as the other lists do: a saved data server is read.
    void onFeaturedClicked(int index) override;
    // Opens the address last put into the player.
    void onDownloadClicked();
    void onWebClicked();

protected:
    QString playAddress() const override;
    void showPlayedRow() override;
    RowFilter featuredRows(int index) const override;
    QString featuredOrder() const override { return m_kind.listOrder; }

private:
    RowFilter tagged() const;
    RowFilter pinned() const;
    RowFilter favourites() const;
    void updateFavouritesCount();
    void updatePinnedCount();
    void updateTaggedVideosCount();
    void updateTaggedCount();

    const VideoKind m_kind;
    QLineEdit *m_playedIdText = nullptr;
    QPushButton *m_pinnedButton = nullptr;
    QPushButton *m_taggedButton = nullptr;
    QPushButton *m_favouritesButton = nullptr;
};

} // namespace site
