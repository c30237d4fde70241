#pragma once

#include "web/PageWindow.h"

#include <QTime>

class QFrame;
class QPushButton;
class QTimer;

namespace site {

// The office hub `tessavane`: a maximised window with a bar of page links, window buttons, the
// WeChat and QQ launchers and the quick shutdown above its browser.
class HubWindow : public PageWindow
{
    Q_OBJECT
public:
    static inline const QString kShutdownCommand = QStringLiteral("shutdown -s -t 0");

    explicit HubWindow(AppContext &ctx, QWidget *parent = nullptr);
    void load() override;

    void onWeChatClicked();   // Command2 微信
    void onQQClicked();       // Command11 QQ
    void onShutdownClicked(); // Command12 快速关机
    // Shuts down once the configured time of day (ShutdownTime, "H:m:s") has come.
    void onShutdownTick(const QTime &now = QTime::currentTime());

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption, int left, int width,
                           const QColor &colour = {});
    void navigateOnSite(const QString &path);
    void startDesktopProgram(const QString &what, const QString &commandLine);

    QFrame *m_bar = nullptr;
    QTimer *m_shutdownTimer = nullptr;
    QTime m_lastTick;
};

} // namespace site
