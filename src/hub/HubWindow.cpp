/*
 * Shows a bar of buttons above an embedded browser and can shut the machine down at a configured
 * time. The constructor builds the bar and connects its handlers, but the browser and the running
 * timer come only with load(), which has to run before a button that navigates is used. Most page
 * buttons open a path on the host held in the shared state, others show a registered window or
 * start a program. Button clicks and timer ticks both go through a guard that is given the
 * dialogs.
 */
#include "hub/HubWindow.h"

#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "core/AppContext.h"
#include "web/PageAddresses.h"

#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace site {

namespace {

const int kBarHeight = 495; // twips

// True when the command line's program is a file here or is found on the search path.
bool namesProgram(const QString &commandLine, const DriveC &drive)
{
    const StartPlan plan = planCommandLine(commandLine, drive, DriveC::isWindows());
    // An empty plan means the text yielded no program. An absolute path must be an executable
    // file; anything else is left to the search path.
    if (plan.program.isEmpty()) return false;
    const QFileInfo file(plan.program);
    if (file.isAbsolute()) return file.isFile() && file.isExecutable();
    return !QStandardPaths::findExecutable(plan.program).isEmpty();
}

} // namespace

HubWindow::HubWindow(AppContext &ctx, QWidget *parent) : PageWindow(ctx, parent)
{
    setWindowTitle(QStringLiteral("岚澄资本 ERP系统 V3"));
    resize(twips(21495), twips(12000));
    // The controls under the form's names, which tests and assistive tools find them by: the
    // bar, its buttons as the form lists them, and the timer.
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("Frame1"));
    m_bar->setGeometry(0, 0, twips(21495), twips(kBarHeight));

    const QString siteName = ctx.text(ConfigText::SiteName);
    QPushButton *home =
        addButton(QStringLiteral("gongd1"), siteName.toUpper(), 0, 2055, QColor(255, 192, 192));
    QPushButton *settings = addButton(QStringLiteral("Command10"), QStringLiteral("设置"), 2040,
                                      855, QColor(0, 192, 0));
    QPushButton *office =
        addButton(QStringLiteral("Command7"), QStringLiteral("网上办公系统"), 3240, 1215);
    QPushButton *cloud =
        addButton(QStringLiteral("Command4"), QStringLiteral("my_cloud"), 4560, 1455);
    QPushButton *second =
        addButton(QStringLiteral("Command13"), ctx.text(ConfigText::SecondSiteName), 6120,
                  975, QColor(192, 255, 255));
    QPushButton *tv = addButton(QStringLiteral("Command1"), QStringLiteral("tv"), 7320, 1095);
    QPushButton *oaHome =
        addButton(QStringLiteral("Command8"), QStringLiteral("oa主页"), 8640, 1095);
    QPushButton *download =
        addButton(QStringLiteral("Command6"), QStringLiteral("下载"), 10440, 1215);
    QPushButton *weChat = addButton(QStringLiteral("Command2"), QStringLiteral("微信"), 11640, 615);
    QPushButton *task =
        addButton(QStringLiteral("Command3"), QStringLiteral("发布任务"), 12600, 1095);
    QPushButton *qq = addButton(QStringLiteral("Command11"), QStringLiteral("QQ"), 13680, 495);
    QPushButton *notes =
        addButton(QStringLiteral("Command5"), QStringLiteral("快速记事清"), 14400, 1335);
    QPushButton *shutdown =
        addButton(QStringLiteral("Command12"), QStringLiteral("快速关机"), 16680, 1335);
    m_shutdownTimer = new QTimer(this);
    m_shutdownTimer->setObjectName(QStringLiteral("Timer1"));
    m_shutdownTimer->setInterval(1000);

    Dialogs &d = ctx.dialogs;
    // The button's caption, as it stands now, is also the name passed along with its handler's
    // events.
    const auto link = [this, &d](QPushButton *button, std::function<void()> handler) {
        onEvent(button, &QPushButton::clicked, this, d, button->text(), std::move(handler));
    };
    // The site name is copied into the handler and stays as it was at construction, while
    // navigateOnSite reads siteHost at each click and so follows a host that is changed later.
    link(home, [this, siteName] { browser()->navigate(pages::onSite(siteName)); });
    link(settings, [this] { m_ctx.windows.show(WindowName::Settings); });
    link(office, [this] { navigateOnSite(QStringLiteral("/office_oa_work/index.asp")); });
    link(cloud, [this] { m_ctx.windows.show(WindowName::OfficeLogin); });
    link(second, [this] { navigateOnSite(QStringLiteral("/www_mirafen_cn/mirafen/index.asp")); });
    link(tv, [this] { m_ctx.windows.show(WindowName::TvPlayer); });
    link(oaHome, [this] { navigateOnSite(QStringLiteral("/index.asp")); });
    link(download,
         [this] { navigateOnSite(QStringLiteral("/website/article_more.asp?classid=69")); });
    link(weChat, [this] { onWeChatClicked(); });
    link(task, [this] { navigateOnSite(QStringLiteral("/cloud_tessavane_com/article.asp")); });
    link(qq, [this] { onQQClicked(); });
    link(notes, [this] { navigateOnSite(QStringLiteral("/rw.asp")); });
    link(shutdown, [this] { onShutdownClicked(); });

    connect(m_shutdownTimer, &QTimer::timeout, this, [this] {
        guarded(m_ctx.dialogs, QStringLiteral("定时关机"), [this] { onShutdownTick(); });
    });
}

QPushButton *HubWindow::addButton(const QString &name, const QString &caption, int left, int width,
                                  const QColor &colour)
{
    QPushButton *b = makeButton(m_bar, name, caption);
    // Top 120 plus height 375 gives 495, the bar's own height, so the buttons end exactly at its
    // lower edge. A change to kBarHeight has to be matched here.
    b->setGeometry(twips(left), twips(120), twips(width), twips(375));
    if (colour.isValid()) setBackColour(b, colour);
    return b;
}

void HubWindow::load()
{
    // The handlers use browser() without a check, so it is created before anything else here.
    BrowserControl &b = createBrowser();
    b.setPlace(QRect(0, twips(720), twips(1815), twips(1815)));
    b.navigate(pages::onSite(m_ctx.state.siteHost, QStringLiteral("/index.asp")));
    // Set before the timer starts, so the first tick covers only the time since loading. A null
    // time sorts before every valid one, and a shutdown time already past today would then fire at
    // once.
    m_lastTick = QTime::currentTime();
    m_shutdownTimer->start();
    // Maximising comes after the browser exists, so the resize it causes can replace the small
    // starting place set above.
    setWindowState(Qt::WindowMaximized);
}

void HubWindow::navigateOnSite(const QString &path)
{
    browser()->navigate(pages::onSite(m_ctx.state.siteHost, path));
}

void HubWindow::startDesktopProgram(const QString &what, const QString &commandLine)
{
    if (commandLine.trimmed().isEmpty())
        throw Failure(QStringLiteral("没有设置%1的程序路径：请在设置文件里填写。").arg(what));
    // A filled-in text need not be a program: the settings file is positional, and the settings
    // window writes other values at the places these commands are read from. Checking first lets
    // the message quote the text that was found.
    if (!namesProgram(commandLine, m_ctx.drive))
        throw Failure(
            QStringLiteral("%1的程序路径“%2”不是这台电脑上的程序。").arg(what, commandLine));
    m_ctx.starter.start(commandLine, StyleNormal);
}

void HubWindow::onWeChatClicked()
{
    startDesktopProgram(QStringLiteral("微信"), m_ctx.state.weChatCommand);
}

void HubWindow::onQQClicked()
{
    startDesktopProgram(QStringLiteral("QQ"), m_ctx.state.qqCommand);
}

void HubWindow::onShutdownClicked()
{
    // Also reached from the timer, so a question added here would hold up the timed shutdown as
    // well.
    m_ctx.starter.start(kShutdownCommand, StyleMinimised);
}

void HubWindow::onShutdownTick(const QTime &now)
{
    // The previous tick is saved before it is overwritten. The mark moves on even when no time is
    // configured, so a time that appears later is compared with the last interval only and not
    // with the whole span since loading.
    const QTime last = m_lastTick;
    m_lastTick = now;
    const QString configured = m_ctx.text(ConfigText::ShutdownTime).trimmed();
    if (configured.isEmpty()) return;
    // All three parts are needed: "22:30" gives an invalid time and nothing happens, "22:30:00"
    // works. With ticks at 22:29:59.4 and 22:30:00.4 the second one fires; the next starts from
    // 22:30:00.4, which is no longer before the set time, so it fires once.
    const QTime at = QTime::fromString(configured, QStringLiteral("H:m:s"));
    // A tick can come late: the time counts as reached when it lies between two ticks.
    if (at.isValid() && last < at && at <= now) onShutdownClicked();
}

void HubWindow::resizeEvent(QResizeEvent *event)
{
    PageWindow::resizeEvent(event);
    // Resizes can arrive before load() has made the browser, hence the test.
    if (BrowserControl *b = browser()) placeBelowBar(this, m_bar, twips(kBarHeight), *b);
}

} // namespace site
