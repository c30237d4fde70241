#pragma once

#include "platform/BrowserControl.h"
#include "platform/SiteWindow.h"

#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

namespace site {

class AppContext;

// A window that shows pages in its browser control `WebBrowser1`. The control, and with it the
// browser engine, is made by the window's Load; closing the window frees it.
class PageWindow : public SiteWindow
{
    Q_OBJECT
public:
    explicit PageWindow(AppContext &ctx, QWidget *parent = nullptr);
    ~PageWindow() override;

    BrowserControl *browser() const { return m_browser.get(); }

protected:
    BrowserControl &createBrowser();

    AppContext &m_ctx;

private:
    std::unique_ptr<BrowserControl> m_browser;
};

// A window that opens one page at load: sizes and places in twips, as the forms give them.
struct PageForm
{
    QString caption;      // the design caption
    QSize size;           // inner size
    QRect browser;        // the browser's place
    bool centred = false; // centred on the screen, else the system's default place
    bool maximisable = true;
};

class FixedPageWindow : public PageWindow
{
    Q_OBJECT
public:
    // caption: the caption set at load (none keeps the design caption); address: the page.
    using Text = std::function<QString(AppContext &)>;
    FixedPageWindow(AppContext &ctx, const PageForm &form, Text caption, Text address,
                    QWidget *parent = nullptr);

    void load() override;

private:
    PageForm m_form;
    Text m_caption;
    Text m_address;
};

} // namespace site
