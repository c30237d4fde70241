#pragma once

#include "web/PageWindow.h"

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace site {

// `webmyie`: the site's cloud pages under a bar with the account, opening maximised. Pages that
// ask for a new window load in this window's browser.
class OfficeLoginWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit OfficeLoginWindow(AppContext &ctx, QWidget *parent = nullptr);
    void load() override;

    void onSiteClicked();           // the site's root page
    void onLoginClicked();          // 登陆: the page of the user's own entries
    void onPasswordChangeClicked(); // 密码修改: the password of the user's shop account

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onNewWindow(NewWindowRequest &request);
    std::optional<QString> chooseShop(const QStringList &shops) const;

    QFrame *m_bar = nullptr;
    QPushButton *m_siteButton = nullptr;
    QLineEdit *m_accountBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_passwordChangeButton = nullptr;
};

} // namespace site
