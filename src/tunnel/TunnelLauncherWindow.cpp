#include "tunnel/TunnelLauncherWindow.h"

#include "platform/Dialogs.h"
#include "platform/DriveC.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "core/AppContext.h"
#include "tunnel/TunnelConfigWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace site {

namespace {

// The window's picture and icon: a tunnel badge drawn here, so no image file ships with it.
QPixmap tunnelPicture()
{
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x6F, 0xB8));
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 16, 16);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(22, 66), QPointF(74, 66));
    p.drawPolyline(QPolygonF({QPointF(62, 54), QPointF(74, 66), QPointF(62, 78)}));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(28);
    p.setFont(font);
    p.drawText(QRectF(4, 14, 88, 36), Qt::AlignCenter, QStringLiteral("frp"));
    return pixmap;
}

} // namespace

TunnelLauncherWindow::TunnelLauncherWindow(AppContext &ctx, QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    buildUi();
    nameControls();
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_startClientButton, &QPushButton::clicked, this, d, m_startClientButton->text(),
            [this] { onStartClientClicked(); });
    onEvent(m_officialSiteButton, &QPushButton::clicked, this, d, m_officialSiteButton->text(),
            [this] { onOfficialSiteClicked(); });
    onEvent(m_settingsButton, &QPushButton::clicked, this, d, m_settingsButton->text(),
            [this] { onSettingsClicked(); });
    onEvent(m_initialiseButton, &QPushButton::clicked, this, d, m_initialiseButton->text(),
            [this] { onInitialiseClicked(); });
}

void TunnelLauncherWindow::buildUi()
{
    setObjectName(WindowName::TunnelLauncher);
    setWindowTitle(m_ctx.text(ConfigText::LauncherBanner));
    const QPixmap picture = tunnelPicture();
    setWindowIcon(QIcon(picture));
    resize(twips(6300), twips(5085));
    centreOnScreen(this);

    m_picture = makeLabel(this, QString(), QString());
    m_picture->setPixmap(picture);
    m_picture->setAlignment(Qt::AlignCenter);
    m_startClientButton = makeButton(this, QString(), QStringLiteral("启动客户端cmd"));
    m_officialSiteButton = makeButton(this, QString(), QStringLiteral("官方网站"));
    m_settingsButton = makeButton(this, QString(), QStringLiteral("设置"));
    m_initialiseButton = makeButton(this, QString(), QStringLiteral("初始化"));
    m_startupFolderBox =
        makeTextBox(this, QString(), QStringLiteral("shell:Common Startup"), nullptr);
    m_startupFolderBox->setAccessibleName(QStringLiteral("shell:Common Startup"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_startClientButton);
    buttons->addWidget(m_officialSiteButton);
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(m_initialiseButton);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_picture, 1);
    top->addLayout(buttons);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addWidget(m_startupFolderBox);
    if (DriveC::isWindows()) return;

    m_clientStatus = makeLabel(this, QString(), QString());
    m_clientLogLabel = makeLabel(this, QString(), QStringLiteral("隧道客户端输出"));
    m_clientLog = new QPlainTextEdit(this);
    m_clientLog->setReadOnly(true);
    m_clientLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_clientLogLabel->setBuddy(m_clientLog);
    m_clientLog->setAccessibleName(m_clientLogLabel->text());
    root->addWidget(m_clientStatus);
    root->addWidget(m_clientLogLabel);
    root->addWidget(m_clientLog, 1);
    // The client outlives this window: follow it while the window is open.
    connect(&m_ctx.tunnelClient, &WatchedProcess::changed, this,
            &TunnelLauncherWindow::showClientState);
    showClientState();
}

void TunnelLauncherWindow::nameControls()
{
    // Each control keeps its name on the form; tests and assistive tools find it by that name.
    // The client's status and output, which the form does not have, are named for what they
    // show, and exist only where the client is watched.
    const std::pair<QWidget *, QString> names[] = {
        {m_startClientButton, QStringLiteral("Command1")},
        {m_officialSiteButton, QStringLiteral("Command2")},
        {m_settingsButton, QStringLiteral("Command3")},
        {m_initialiseButton, QStringLiteral("Command4")},
        {m_startupFolderBox, QStringLiteral("Text1")},
        {m_picture, QStringLiteral("Picture1")},
        {m_clientStatus, QStringLiteral("ClientStatus")},
        {m_clientLogLabel, QStringLiteral("ClientLogLabel")},
        {m_clientLog, QStringLiteral("ClientLog")},
    };
    for (const auto &[control, name] : names) {
        if (control) control->setObjectName(name);
    }
}

QString TunnelLauncherWindow::clientStatus() const
{
    const WatchedProcess &client = m_ctx.tunnelClient;
    if (client.isRunning())
        return QStringLiteral("隧道客户端：运行中（进程 %1）").arg(client.processId());
    if (!client.hasStarted()) return QStringLiteral("隧道客户端：没有运行");
    if (client.crashed()) return QStringLiteral("隧道客户端：已停止（异常结束）");
    return QStringLiteral("隧道客户端：已停止，退出码 %1").arg(client.exitCode().value_or(-1));
}

void TunnelLauncherWindow::showClientState()
{
    m_clientStatus->setText(clientStatus());
    m_clientLog->setPlainText(m_ctx.tunnelClient.lastLines().join(QLatin1Char('\n')));
    m_clientLog->moveCursor(QTextCursor::End);
}

void TunnelLauncherWindow::startClient()
{
    if (DriveC::isWindows()) {
        m_ctx.starter.start(kClientCommandLine, StyleDefault);
        return;
    }
    // One client at a time: a second would fight the first over the same ports.
    if (m_ctx.tunnelClient.isRunning()) return;
    m_ctx.starter.startWatched(kClientCommandLine, m_ctx.tunnelClient,
                               m_ctx.drive.path(QStringLiteral("c:\\frpc.log")));
}

void TunnelLauncherWindow::load()
{
    // A client that has run and ended is shown as it ended; starting it again on every reopen
    // would append a new run to its log each time. Its button starts it.
    if (!DriveC::isWindows() && m_ctx.tunnelClient.hasStarted()) return;
    // A client that cannot be started must not keep the window from opening.
    guarded(m_ctx.dialogs, m_startClientButton->text(), [this] { startClient(); });
}

void TunnelLauncherWindow::onStartClientClicked()
{
    startClient();
}

void TunnelLauncherWindow::onOfficialSiteClicked()
{
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + QStringLiteral("http://") +
                            m_ctx.text(ConfigText::SiteName) + QStringLiteral("/"),
                        StyleMinimised);
}

void TunnelLauncherWindow::onSettingsClicked()
{
    m_ctx.windows.show(WindowName::TunnelConfig);
}

void TunnelLauncherWindow::onInitialiseClicked()
{
    initialiseTunnelConfig(m_ctx);
}

} // namespace site
