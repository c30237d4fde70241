#pragma once

#include "platform/SiteWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace site {

class AppContext;

// The tunnel launcher `frpc`: starts the tunnel client with c:\frpc.ini when it opens and on
// request, opens the site's home page and the configuration window, and deletes the file.
// On Windows the client runs in its own console window. Elsewhere it runs as a watched child of
// the client: the window shows whether it runs, how it ended and its last lines of output, and
// starts no second copy while one runs; once it has ended, opening the window again shows it
// stopped rather than starting it again.
class TunnelLauncherWindow : public SiteWindow
{
    Q_OBJECT
public:
    static inline const QString kClientCommandLine =
        QStringLiteral("cmd.exe /c c:\\frpc.exe -c   c:\\frpc.ini");

    explicit TunnelLauncherWindow(AppContext &ctx, QWidget *parent = nullptr);

    void load() override;

    void onStartClientClicked();  // 启动客户端cmd
    void onOfficialSiteClicked(); // 官方网站
    void onSettingsClicked();     // 设置
    void onInitialiseClicked();   // 初始化

    // The status line of the watched client, e.g. "隧道客户端：运行中（进程 42）".
    QString clientStatus() const;

private:
    void buildUi();
    void nameControls();
    void startClient();
    void showClientState();

    AppContext &m_ctx;
    QPushButton *m_startClientButton = nullptr;
    QPushButton *m_officialSiteButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPushButton *m_initialiseButton = nullptr;
    QLineEdit *m_startupFolderBox = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_clientStatus = nullptr;      // not on Windows
    QLabel *m_clientLogLabel = nullptr;    // not on Windows
    QPlainTextEdit *m_clientLog = nullptr; // not on Windows
};

} // namespace site
