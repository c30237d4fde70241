#pragma once

#include "platform/SiteWindow.h"
#include "settings/SettingsValues.h"

class QLineEdit;
class QPushButton;

namespace site {

class AppContext;

// The first-run window `csh`: collects the settings, writes the settings file and tells the user
// to restart. It neither connects nor opens another window.
class InitialisationWindow : public SiteWindow
{
    Q_OBJECT
public:
    explicit InitialisationWindow(AppContext &ctx, QWidget *parent = nullptr);

    void onConfirmClicked(); // 确认

private:
    void buildUi();
    void nameControls();
    SettingsBoxes savedBoxes() const;

    AppContext &m_ctx;
    QLineEdit *m_serverHostBox = nullptr;
    QLineEdit *m_playAddressBox = nullptr;
    QLineEdit *m_hengzhouPathBox = nullptr; // neither read nor saved
    QLineEdit *m_weChatPathBox = nullptr;
    QLineEdit *m_qqPathBox = nullptr;
    QLineEdit *m_homeUserIdBox = nullptr;
    QLineEdit *m_officeHomeBox = nullptr;
    QPushButton *m_confirmButton = nullptr;
};

} // namespace site
