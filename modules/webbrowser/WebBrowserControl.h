#pragma once

#include "BrowserView.h"
#include "platform/BrowserControl.h"

#include <QPointer>

namespace site {

// The browser-control interface on the system's WebBrowser control.
class WebBrowserControl : public BrowserControl
{
public:
    // Throws Failure, with the system's reason, when the control cannot be made.
    explicit WebBrowserControl(QWidget *parent,
                               const ControlHost::ControlMaker &make = BrowserView::makeWebBrowser);
    ~WebBrowserControl() override;

    QWidget *widget() override { return m_view; }
    // Throws Failure when the control refuses the address.
    void navigate(const QString &address) override;
    QString url() const override;
    void setSilent(bool silent) override;
    bool isSilent() const override;
    void setScriptBoxHandler(ScriptBoxHandler handler) override;
    void setNewWindowHandler(NewWindowHandler handler) override;
    void setPlace(const QRect &place) override;
    QRect place() const override;

private:
    QPointer<BrowserView> m_view;
    QUrl m_requested;
    bool m_silent = false;
};

} // namespace site
