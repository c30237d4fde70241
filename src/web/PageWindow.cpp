/*
 * Gives page windows their browser control, and opens one page in a window of fixed form.
 * Construction sets the title, size and window buttons; load() computes the address, makes the
 * browser, places it and navigates.
 */
#include "web/PageWindow.h"

#include "core/AppContext.h"
#include "platform/PageHost.h"
#include "platform/Ui.h"
#include "platform/WebAddress.h"

namespace site {

namespace {

QRect inTwips(const QRect &r)
{
    return QRect(twips(r.x()), twips(r.y()), twips(r.width()), twips(r.height()));
}

} // namespace

PageWindow::PageWindow(AppContext &ctx, QWidget *parent) : SiteWindow(parent), m_ctx(ctx) {}

PageWindow::~PageWindow() = default;

BrowserControl &PageWindow::createBrowser()
{
    // Later calls return the same control, which the window owns.
    if (!m_browser) m_browser = createPageBrowser(this, m_ctx.dialogs);
    return *m_browser;
}

FixedPageWindow::FixedPageWindow(AppContext &ctx, const PageForm &form, Text caption, Text address,
                                 QWidget *parent)
    : PageWindow(ctx, parent), m_form(form), m_caption(std::move(caption)),
      m_address(std::move(address))
{
    setWindowTitle(form.caption);
    resize(twips(form.size.width()), twips(form.size.height()));
    if (!form.maximisable) {
        // CustomizeWindowHint turns the default title bar hints off, so each wanted one is listed;
        // leaving out the maximise hint removes that button.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    }
}

void FixedPageWindow::load()
{
    // An empty function would throw when called, hence the test.
    if (m_caption) setWindowTitle(m_caption(m_ctx));
    // The address first: a failed query or a refused address then leaves the browser engine
    // unloaded.
    const QString address = checkWebAddress(m_address(m_ctx)).text();
    BrowserControl &b = createBrowser();
    b.setPlace(inTwips(m_form.browser));
    b.widget()->lower(); // buttons over the page stay visible
    if (m_form.centred) centreOnScreen(this);
    b.navigate(address);
}

} // namespace site
