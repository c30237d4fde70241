#include "web/OfficeLoginWindow.h"

#include "platform/Guard.h"
#include "platform/Ui.h"
#include "startup/AppContext.h"
#include "web/PageAddresses.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace site {

namespace {
const int kBarHeight = 615; // twips
}

OfficeLoginWindow::OfficeLoginWindow(AppContext &ctx, QWidget *parent) : PageWindow(ctx, parent)
{
    setWindowTitle(QStringLiteral("rara 澜栖"));
    resize(twips(15000), twips(9000));
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("Frame1"));
    m_bar->setGeometry(0, 0, width(), twips(kBarHeight));

    m_siteButton =
        makeButton(m_bar, QStringLiteral("Command1"), ctx.text(QStringLiteral("SiteName")));
    m_siteButton->setGeometry(twips(120), twips(120), twips(2400), twips(375));
    QLabel *accountLabel = makeLabel(m_bar, QStringLiteral("Label1"), QStringLiteral("账号："));
    accountLabel->setGeometry(twips(2640), twips(180), twips(600), twips(255));
    m_accountBox = makeTextBox(m_bar, QStringLiteral("Text1"), QString(), accountLabel);
    m_accountBox->setGeometry(twips(3240), twips(120), twips(1800), twips(375));
    QLabel *passwordLabel = makeLabel(m_bar, QStringLiteral("Label2"), QStringLiteral("密码："));
    passwordLabel->setGeometry(twips(5160), twips(180), twips(600), twips(255));
    m_passwordBox = makeTextBox(m_bar, QStringLiteral("Text2"), QString(), passwordLabel);
    m_passwordBox->setEchoMode(QLineEdit::Password);
    m_passwordBox->setGeometry(twips(5760), twips(120), twips(1800), twips(375));
    m_loginButton = makeButton(m_bar, QStringLiteral("Command2"), QStringLiteral("登陆"));
    m_loginButton->setGeometry(twips(7680), twips(120), twips(855), twips(375));

    Dialogs &d = ctx.dialogs;
    onEvent(m_siteButton, &QPushButton::clicked, this, d, m_siteButton->text(),
            [this] { onCommand1Clicked(); });
    onEvent(m_loginButton, &QPushButton::clicked, this, d, QStringLiteral("登陆"),
            [this] { onCommand2Clicked(); });
}

void OfficeLoginWindow::load()
{
    BrowserControl &b = createBrowser();
    b.setSilent(true);
    b.setNewWindowHandler([this](NewWindowRequest &r) { onNewWindow(r); });
    b.setPlace(QRect(0, twips(kBarHeight), width(), height() - twips(kBarHeight)));
    m_accountBox->setText(m_ctx.state.HomeUserId);
    b.navigate(pages::onSite(m_ctx.state.SiteHost,
                             QStringLiteral("/cloud_tessavane_com/cloud_tessavane_com_more.asp")));
    setWindowState(Qt::WindowMaximized);
}

void OfficeLoginWindow::onCommand1Clicked()
{
    browser()->navigate(pages::onSite(m_ctx.state.SiteHost));
}

// The account box takes no part: the page is always that of the configured account.
void OfficeLoginWindow::onCommand2Clicked()
{
    browser()->navigate(pages::onSite(
        m_ctx.state.SiteHost,
        QStringLiteral("/cloud_tessavane_com/cloud_tessavane_com_more.asp?authorname=") +
            m_ctx.state.HomeUserId));
}

void OfficeLoginWindow::onNewWindow(NewWindowRequest &request)
{
    request.processed = true;
    browser()->navigate(request.url);
}

void OfficeLoginWindow::resizeEvent(QResizeEvent *event)
{
    PageWindow::resizeEvent(event);
    if (BrowserControl *b = browser()) placeBelowBar(this, m_bar, twips(kBarHeight), *b);
}

} // namespace site
