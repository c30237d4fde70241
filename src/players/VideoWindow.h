#pragma once

#include "players/ServerDataPlayer.h"

namespace site {

// The two video windows over the server-data database, `musicav` (v318) and `av2`: the tagged
// videos, pinned favourites, favourite videos and featured lists, played from a media folder of
// MediaBaseUrl. They differ in their featured rows, orders, play folder and captions.
class VideoWindow : public ServerDataPlayer
{
    Q_OBJECT
public:
    VideoWindow(AppContext &ctx, const QString &name, std::unique_ptr<MediaPlayer> player,
                QWidget *parent);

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
    // The window's caption after Load.
    virtual QString loadCaption() const = 0;
    // Fills the featured buttons from netconntv.
    virtual void fillFeaturedButtons() = 0;
    // The order of the 推荐 and 热点 lists.
    virtual QString pinnedAndTaggedOrder() const = 0;
    // The media folder of a row, below MediaBaseUrl.
    virtual QString playFolder() const = 0;

    QString playAddress() const override;
    void showPlayedRow() override;

    RowFilter tagged() const;

    QLineEdit *m_playedIdText = nullptr;

private:
    RowFilter pinned() const;
    RowFilter favourites() const;
    void updateFavouritesCount();
    void updatePinnedCount();
    void updateTaggedVideosCount();
    void updateTaggedCount();

    QPushButton *m_pinnedButton = nullptr;
    QPushButton *m_taggedButton = nullptr;
    QPushButton *m_favouritesButton = nullptr;
};

// v318: featured categories below Class row 1073; plays from "/av_tessavane_com/"; the played
// address becomes the window's caption.
class V318Window : public VideoWindow
{
    Q_OBJECT
public:
    explicit V318Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                        QWidget *parent = nullptr);

protected:
    QString loadCaption() const override;
    void fillFeaturedButtons() override;
    QString pinnedAndTaggedOrder() const override;
    QString playFolder() const override;
    void showPlayedRow() override;
    RowFilter featuredRows(int index) const override;
    QString featuredOrder() const override;
};

// av2: the open directories as featured entries, lists by file name, and the play folder taken
// from the play mode.
class Av2Window : public VideoWindow
{
    Q_OBJECT
public:
    explicit Av2Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player = nullptr,
                       QWidget *parent = nullptr);

protected:
    QString loadCaption() const override;
    void fillFeaturedButtons() override;
    QString pinnedAndTaggedOrder() const override;
    QString playFolder() const override;
    RowFilter featuredRows(int index) const override;
    QString featuredOrder() const override;
};

} // namespace site
