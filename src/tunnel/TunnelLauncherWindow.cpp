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
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_command1, &QPushButton::clicked, this, d, m_command1->text(),
            [this] { onCommand1Clicked(); });
    onEvent(m_command2, &QPushButton::clicked, this, d, m_command2->text(),
            [this] { onCommand2Clicked(); });
    onEvent(m_command3, &QPushButton::clicked, this, d, m_command3->text(),
            [this] { onCommand3Clicked(); });
    onEvent(m_command4, &QPushButton::clicked, this, d, m_command4->text(),
            [this] { onCommand4Clicked(); });
}

void TunnelLauncherWindow::buildUi()
{
    setObjectName(QStringLiteral("frpc"));
    setWindowTitle(m_ctx.text(ConfigText::LauncherBanner));
    const QPixmap picture = tunnelPicture();
    setWindowIcon(QIcon(picture));
    resize(twips(6300), twips(5085));
    centreOnScreen(this);

    m_picture1 = makeLabel(this, QStringLiteral("Picture1"), QString());
    m_picture1->setPixmap(picture);
    m_picture1->setAlignment(Qt::AlignCenter);
    m_command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("启动客户端cmd"));
    m_command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("官方网站"));
    m_command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("设置"));
    m_command4 = makeButton(this, QStringLiteral("Command4"), QStringLiteral("初始化"));
    m_text1 =
        makeTextBox(this, QStringLiteral("Text1"), QStringLiteral("shell:Common Startup"), nullptr);
    m_text1->setAccessibleName(QStringLiteral("shell:Common Startup"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    buttons->addWidget(m_command3);
    buttons->addWidget(m_command4);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_picture1, 1);
    top->addLayout(buttons);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addWidget(m_text1);
    if (DriveC::isWindows()) return;

    m_clientStatus = makeLabel(this, QStringLiteral("ClientStatus"), QString());
    QLabel *logLabel =
        makeLabel(this, QStringLiteral("ClientLogLabel"), QStringLiteral("隧道客户端输出"));
    m_clientLog = new QPlainTextEdit(this);
    m_clientLog->setObjectName(QStringLiteral("ClientLog"));
    m_clientLog->setReadOnly(true);
    m_clientLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    logLabel->setBuddy(m_clientLog);
    m_clientLog->setAccessibleName(logLabel->text());
    root->addWidget(m_clientStatus);
    root->addWidget(logLabel);
    root->addWidget(m_clientLog, 1);
    // The client outlives this window: follow it while the window is open.
    connect(&m_ctx.tunnelClient, &WatchedProcess::changed, this,
            &TunnelLauncherWindow::showClientState);
    showClientState();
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
    guarded(m_ctx.dialogs, m_command1->text(), [this] { startClient(); });
}

void TunnelLauncherWindow::onCommand1Clicked()
{
    startClient();
}

void TunnelLauncherWindow::onCommand2Clicked()
{
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + QStringLiteral("http://") +
                            m_ctx.text(ConfigText::SiteName) + QStringLiteral("/"),
                        StyleMinimised);
}

void TunnelLauncherWindow::onCommand3Clicked()
{
    m_ctx.windows.show(QStringLiteral("sz"));
}

void TunnelLauncherWindow::onCommand4Clicked()
{
    initialiseTunnelConfig(m_ctx);
}

} // namespace site
