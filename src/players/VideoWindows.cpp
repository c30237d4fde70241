// The two video windows' own decisions.
#include "catalogue/SiteRows.h"
#include "core/WindowNames.h"
#include "players/VideoWindow.h"

namespace site {

const VideoKind &VideoKind::v318()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first call safe across threads.
    static const VideoKind kind = [] {
        VideoKind k;
        k.name = WindowName::V318Video;
        k.captionText = ConfigText::V318Banner;
        k.captionAddress = &AppState::mediaBaseUrl;
        // No limit requested: only the first 17 rows are used.
        k.featuredStatement = SiteRows::childrenStatement(ClassRow::V318Featured);
        // Caption and slot are the same column, so the text on a button is also the value compared
        // with pid_key.
        k.featuredCaptionColumn = "ClassName";
        k.featuredSlotColumn = "ClassName";
        k.featuredAmongTagged = true;
        k.featuredColumn = QStringLiteral("pid_key");
        k.listOrder = QStringLiteral("addtime desc");
        k.playFolder = QStringLiteral("/av_tessavane_com/");
        // Both modes get the same folder, so the play mode does not change a v318 address.
        k.musicModePlayFolder = k.playFolder;
        k.captionIsPlayedAddress = true;
        k.otherWindow = WindowName::Av2Video;
        return k;
    }();
    return kind;
}

const VideoKind &VideoKind::av2()
{
    static const VideoKind kind = [] {
        VideoKind k;
        k.name = WindowName::Av2Video;
        k.captionText = ConfigText::Av2Banner;
        k.captionAddress = &AppState::dataServerHost;
        k.featuredStatement =
            QStringLiteral("select top 17 * from Performance where  title15 ='开放目录'  ");
        k.featuredCaptionColumn = "title";
        // The slot is the entry's own id, which its videos carry in pid; the title is only the
        // caption.
        k.featuredSlotColumn = "id";
        k.featuredAmongTagged = false;
        k.featuredColumn = QStringLiteral("pid");
        k.listOrder = QStringLiteral("pname desc");
        k.playFolder = QStringLiteral("/admin/v/2/");
        k.musicModePlayFolder = QStringLiteral("/fujianfiles/");
        // otherWindow stays empty, so the constructor adds no Command9 button.
        k.captionIsPlayedAddress = false;
        return k;
    }();
    return kind;
}

} // namespace site
