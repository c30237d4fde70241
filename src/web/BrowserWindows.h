#pragma once

#include "web/PageWindow.h"

class QPushButton;

namespace site {

class AppContext;

// The video upload window `sc`: the upload page of the TV server for the chosen category, and
// "iE方式" to open it in the default browser.
class VideoUploadWindow : public FixedPageWindow
{
    Q_OBJECT
public:
    explicit VideoUploadWindow(AppContext &ctx, QWidget *parent = nullptr);
    void onOpenInBrowserClicked(); // iE方式: the upload page in the default browser

private:
    QPushButton *m_openInBrowserButton = nullptr;
};

// `sc2`: the data server's video upload page.
SiteWindow *makeServerUploadWindow(AppContext &ctx);
// `mp3sc`: the music upload page.
SiteWindow *makeMusicUploadWindow(AppContext &ctx);
// `xz`: the column page of the entry the TV player shows.
SiteWindow *makeColumnWindow(AppContext &ctx);

} // namespace site
