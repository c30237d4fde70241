#include "web/StatusPageWindow.h"

#include "core/AppContext.h"
#include "platform/Failure.h"
#include "platform/Ui.h"
#include "platform/WebAddress.h"
#include "web/PageAddresses.h"

#include <QDateTime>
#include <QEvent>
#include <QLocale>

namespace site {

StatusPageWindow::StatusPageWindow(AppContext &ctx, QWidget *parent) : PageWindow(ctx, parent)
{
    setWindowTitle(QStringLiteral("oa2"));
    resize(twips(4680), twips(3195));
}

void StatusPageWindow::load()
{
    const QString address =
        checkWebAddress(pages::statusPage(pages::readStatusPageBase(m_ctx.catalogue))).text();
    BrowserControl &b = createBrowser();
    b.setPlace(QRect(0, 0, width() - twips(100), height() - twips(500)));
    b.navigate(address);
    setWindowTitle(caption());
    setWindowState(Qt::WindowMaximized);
}

// The server's public address and when the page was opened; the site gives no source for the
// server's ip and mode that the form once showed.
QString StatusPageWindow::caption() const
{
    QString domain;
    try {
        const SettingsFile file = m_ctx.settingsFile();
        if (file.exists()) domain = file.read().mediaBaseUrl.value_or(QString());
    } catch (const Failure &) {
        // The caption only informs; the page shows all the same.
    }
    return QStringLiteral("IIS  服务器公网 域名：") + domain + QStringLiteral("    登陆时间：") +
           QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// Restored to normal, the window maximises again; the browser follows the maximised size.
void StatusPageWindow::keepMaximised()
{
    if (!isVisible() || isMinimized()) return;
    if (!isMaximized()) {
        showMaximized();
        return;
    }
    if (BrowserControl *b = browser())
        b->setPlace(QRect(0, 0, width() - twips(100), qRound(0.98 * height())));
}

void StatusPageWindow::resizeEvent(QResizeEvent *event)
{
    PageWindow::resizeEvent(event);
    keepMaximised();
}

void StatusPageWindow::changeEvent(QEvent *event)
{
    PageWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keepMaximised();
}

} // namespace site
