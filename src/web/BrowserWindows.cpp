/*
 * Builds the windows that open the upload pages and the column page. Each is a FixedPageWindow
 * that differs in its form, its caption function and its address function. The two functions are
 * stored at construction and run in load(), so the page follows the context as it is then. The
 * video upload window also has a button, which composes a separate address at the click and passes
 * it to another program.
 */
#include "web/BrowserWindows.h"

#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "platform/WebAddress.h"
#include "web/PageAddresses.h"

#include <QPushButton>

namespace site {

namespace {

// Shared by both video upload windows. The right edge of the page is 120 + 9015 = 9135 twips, 90
// short of the window's width of 9225.
const PageForm kUploadForm{QStringLiteral("视频上传"), QSize(9225, 9870),
                           QRect(120, 120, 9015, 9735), true, false};

QString uploadCaption(AppContext &ctx)
{
    return QStringLiteral("视频上传 :") + ctx.state.uploadCategoryTitle;
}

} // namespace

VideoUploadWindow::VideoUploadWindow(AppContext &ctx, QWidget *parent)
    : FixedPageWindow(
          ctx, kUploadForm, uploadCaption,
          [](AppContext &c) {
              // Read twice, as the address names the server in two places.
              const QString first = pages::readTvIp(c.catalogue);
              return pages::videoUpload(first, c.state.uploadCategoryId,
                                        pages::readTvIp(c.catalogue));
          },
          parent)
{
    m_openInBrowserButton = makeButton(this, QStringLiteral("Command1"), QStringLiteral("iE方式"));
    m_openInBrowserButton->setGeometry(twips(7800), twips(240), twips(855), twips(375));
    onEvent(m_openInBrowserButton, &QPushButton::clicked, this, ctx.dialogs,
            QStringLiteral("iE方式"), [this] { onOpenInBrowserClicked(); });
}

// Only the checked address reaches the browser, as one argument.
void VideoUploadWindow::onOpenInBrowserClicked()
{
    // The TV address and category are read again at each click, so they can differ from those of
    // the page loaded in the window.
    const CheckedAddress address = checkWebAddress(
        pages::videoUploadInBrowser(pages::readTvIp(m_ctx.catalogue), m_ctx.state.uploadCategoryId));
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + address.text(), StyleMinimised);
}

SiteWindow *makeServerUploadWindow(AppContext &ctx)
{
    return new FixedPageWindow(ctx, kUploadForm, uploadCaption, [](AppContext &c) {
        return pages::serverVideoUpload(c.state.mediaBaseUrl, c.state.uploadCategoryId,
                                        c.text(ConfigText::VideoTag));
    });
}

SiteWindow *makeMusicUploadWindow(AppContext &ctx)
{
    // A local form is enough, because the window keeps its own copy.
    const PageForm form{QStringLiteral("上传中..."), QSize(8385, 8445), QRect(120, 0, 8175, 8415),
                        false, false};
    return new FixedPageWindow(
        ctx, form, [](AppContext &) { return QStringLiteral("mp3上传中...."); },
        [](AppContext &c) { return pages::musicUpload(c.state.mediaBaseUrl); });
}

SiteWindow *makeColumnWindow(AppContext &ctx)
{
    // The page is 75 twips wider and 45 taller than the window, so its right and bottom edges are
    // cut off.
    const PageForm form{QStringLiteral("daongloding"), QSize(9300, 4410), QRect(0, 0, 9375, 4455),
                        false, true};
    // With no caption function, load() leaves the design caption in place.
    return new FixedPageWindow(ctx, form, nullptr, [](AppContext &c) {
        return pages::column(c.state.serverAddress, c.tvPlayerEntry);
    });
}

} // namespace site
