#pragma once

#include "platform/SiteWindow.h"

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

    void onCommand1Clicked(); // 确认

private:
    void buildUi();

    AppContext &m_ctx;
    QLineEdit *m_fwq = nullptr;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text3 = nullptr;
    QLineEdit *m_text5 = nullptr;
    QLineEdit *m_text13 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text9 = nullptr;
    QPushButton *m_command1 = nullptr;
};

} // namespace site
