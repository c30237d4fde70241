/*
 * Shows the site's pages in one browser under a bar that holds the account, a password box and
 * three buttons. The constructor builds the bar, and load() then creates the browser that the site
 * and login buttons navigate, so load() has to come before any click on them. The password button
 * doesn't touch the browser: it selects the account's shops from the catalogue, settles on one and
 * updates its row. The account comes from the context state throughout, and the box on the bar
 * just displays it.
 */
#include "web/OfficeLoginWindow.h"

#include "catalogue/Connection.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "web/PageAddresses.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace site {

namespace {
// The bar's height is also the browser's top edge, in load() and after every resize, so the two
// meet without a gap.
const int kBarHeight = 615; // twips
}

OfficeLoginWindow::OfficeLoginWindow(AppContext &ctx, QWidget *parent) : PageWindow(ctx, parent)
{
    setWindowTitle(QStringLiteral("rara 澜栖"));
    resize(twips(15000), twips(9000));
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("Frame1"));
    m_bar->setGeometry(0, 0, width(), twips(kBarHeight));

    m_siteButton = makeButton(m_bar, QStringLiteral("Command1"), ctx.text(ConfigText::SiteName));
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
    m_passwordChangeButton =
        makeButton(m_bar, QStringLiteral("Command4"), QStringLiteral("密码修改"));
    m_passwordChangeButton->setGeometry(twips(8640), twips(120), twips(1095), twips(375));

    Dialogs &d = ctx.dialogs;
    onEvent(m_siteButton, &QPushButton::clicked, this, d, m_siteButton->text(),
            [this] { onSiteClicked(); });
    onEvent(m_loginButton, &QPushButton::clicked, this, d, QStringLiteral("登陆"),
            [this] { onLoginClicked(); });
    onEvent(m_passwordChangeButton, &QPushButton::clicked, this, d, QStringLiteral("密码修改"),
            [this] { onPasswordChangeClicked(); });
}

void OfficeLoginWindow::load()
{
    // Silence and the new-window handler are set before the first navigate, so they already apply
    // to the first page.
    BrowserControl &b = createBrowser();
    b.setSilent(true);
    b.setNewWindowHandler([this](NewWindowRequest &r) { onNewWindow(r); });
    // This place fits the size before maximising. Once the window grows, resizeEvent() places the
    // browser again.
    b.setPlace(QRect(0, twips(kBarHeight), width(), height() - twips(kBarHeight)));
    m_accountBox->setText(m_ctx.state.homeUserId);
    b.navigate(pages::onSite(m_ctx.state.siteHost,
                             QStringLiteral("/cloud_tessavane_com/cloud_tessavane_com_more.asp")));
    setWindowState(Qt::WindowMaximized);
}

void OfficeLoginWindow::onSiteClicked()
{
    browser()->navigate(pages::onSite(m_ctx.state.siteHost));
}

// The account box takes no part: the page is always that of the configured account.
void OfficeLoginWindow::onLoginClicked()
{
    browser()->navigate(pages::onSite(
        m_ctx.state.siteHost,
        QStringLiteral("/cloud_tessavane_com/cloud_tessavane_com_more.asp?authorname=") +
            m_ctx.state.homeUserId));
}

// The account is the one the window shows; of its shop accounts the only one is taken, or the
// user names one.
void OfficeLoginWindow::onPasswordChangeClicked()
{
    // Outer blanks are dropped before the test, so a password of blanks alone counts as empty, and
    // " abc " is stored as "abc".
    const QString password = m_passwordBox->text().trimmed();
    if (password.isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("请先在“密码：”里填写新密码，空密码不能保存。"));
        return;
    }
    // Copied once, so that the select and the update name the same account even though a dialog
    // may stand between them.
    const QString user = m_ctx.state.homeUserId;
    QStringList shops;
    m_ctx.catalogue.walk(QStringLiteral("select shopname from taobaoshop where shoptype='taobao' "
                                        "and userid=? order by shopname"),
                         {user}, [&](const QSqlRecord &row) { shops << row.value(0).toString(); });
    // Two rows with the same shop name count as one shop. Otherwise the user would be asked to
    // choose between identical names.
    shops.removeDuplicates();
    if (shops.isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("账号“%1”没有淘宝店铺账号，密码没有修改。").arg(user));
        return;
    }
    // A single shop is taken without a question, so chooseShop() always gets at least two names.
    const std::optional<QString> chosen =
        shops.size() == 1 ? std::optional<QString>(shops.first()) : chooseShop(shops);
    // No further message is needed: the user has cancelled, or chooseShop() has already said that
    // the name is unknown.
    if (!chosen) return;
    const QString shop = *chosen;
    const QSqlQuery update = m_ctx.catalogue.exec(
        QStringLiteral("update taobaoshop set shoppwd=? where shoptype='taobao' and userid=? and "
                       "shopname=?"),
        {password, user, shop});
    // The count picks the message: 1 is plain success, 0 means the row was gone by the time of the
    // update, and 2 means two rows carried the same shop name.
    const int changed = update.numRowsAffected();
    if (changed == 1) {
        m_ctx.dialogs.message(QStringLiteral("密码修改成功！！！"));
        return;
    }
    // Two rows for one shop account: both now hold the new password, which the user should know.
    m_ctx.dialogs.message(
        changed == 0 ? QStringLiteral("店铺“%1”的密码没有修改：没有找到这个店铺账号。").arg(shop)
                     : QStringLiteral("店铺“%1”有 %2 条账号记录，它们的密码都改成了新密码。")
                           .arg(shop)
                           .arg(changed));
}

// Nothing when the user cancels or names no shop of the account.
std::optional<QString> OfficeLoginWindow::chooseShop(const QStringList &shops) const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the account name is
    // not replaced by the shop list.
    const std::optional<QString> answer = m_ctx.dialogs.input(
        QStringLiteral("账号“%1”有几个淘宝店铺：\n%2\n请填写要修改密码的店铺名称：")
            .arg(m_ctx.state.homeUserId, shops.join(QLatin1Char('\n'))),
        QStringLiteral("密码修改"), false);
    if (!answer) return std::nullopt;
    const QString shop = answer->trimmed();
    // The name must match a listed one exactly, letter case included; only blanks around the
    // answer are forgiven.
    if (!shops.contains(shop)) {
        m_ctx.dialogs.message(QStringLiteral("“%1”不是账号“%2”的淘宝店铺，密码没有修改。")
                                  .arg(shop, m_ctx.state.homeUserId));
        return std::nullopt;
    }
    return shop;
}

void OfficeLoginWindow::onNewWindow(NewWindowRequest &request)
{
    // Marks the request as dealt with, since its address is loaded in this window's own browser
    // instead.
    request.processed = true;
    browser()->navigate(request.url);
}

void OfficeLoginWindow::resizeEvent(QResizeEvent *event)
{
    PageWindow::resizeEvent(event);
    // A resize can come before load(), when there is no browser to place yet.
    if (BrowserControl *b = browser()) placeBelowBar(this, m_bar, twips(kBarHeight), *b);
}

} // namespace site
