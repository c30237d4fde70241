#include "settings/InitialisationWindow.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "settings/SettingsValues.h"
#include "core/AppContext.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace site {

InitialisationWindow::InitialisationWindow(AppContext &ctx, QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    buildUi();
    nameControls();
    onEvent(m_confirmButton, &QPushButton::clicked, this, m_ctx.dialogs, QStringLiteral("确认"),
            [this] { onConfirmClicked(); });
}

void InitialisationWindow::buildUi()
{
    setObjectName(WindowName::Initialisation);
    setWindowTitle(QStringLiteral("系统初始化"));
    // A fixed dialog frame without minimise and maximise buttons, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // A tool window does not end the program when closed; this one must while it is alone.
    setAttribute(Qt::WA_QuitOnClose, true);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(4);
    int n = 0;
    const auto row = [this, form, &n](const QString &label, const QString &text) {
        QLabel *l = makeLabel(this, QStringLiteral("Label%1").arg(++n), label);
        QLineEdit *box = makeTextBox(this, QString(), text, l);
        form->addRow(l, box);
        return box;
    };
    m_serverHostBox =
        row(QStringLiteral("服务器IP/域名"), m_ctx.text(ConfigText::DefaultServerHost));
    m_playAddressBox = row(QStringLiteral("播放ip：端口 /url"), QString());
    m_hengzhouPathBox = row(QStringLiteral("衡舟exe地址"), QString());
    m_weChatPathBox = row(QStringLiteral("微信EXE地址"), QString());
    m_qqPathBox = row(QStringLiteral("QQ EXE地址"), QString());
    m_homeUserIdBox = row(QStringLiteral("我的主页ID;"), QString());
    m_officeHomeBox = row(QStringLiteral("办公主页"), QString());
    m_confirmButton = makeButton(this, QString(), QStringLiteral("确认"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(form);
    root->addWidget(m_confirmButton, 0, Qt::AlignHCenter);
    setFixedSize(twips(4710), twips(3585));
}

void InitialisationWindow::nameControls()
{
    // Each control keeps its name on the form; tests and assistive tools find it by that name.
    const std::pair<QWidget *, QString> names[] = {
        {m_serverHostBox, QStringLiteral("fwq")},     {m_playAddressBox, QStringLiteral("Text1")},
        {m_hengzhouPathBox, QStringLiteral("Text3")}, {m_weChatPathBox, QStringLiteral("Text5")},
        {m_qqPathBox, QStringLiteral("Text13")},      {m_homeUserIdBox, QStringLiteral("Text2")},
        {m_officeHomeBox, QStringLiteral("Text9")},   {m_confirmButton, QStringLiteral("Command1")},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(name);
}

// Where the form puts its boxes in the settings file. Start-up reads the file by place: it takes
// the QQ path for the home user id, the home id for the WeChat command and the office page for
// the QQ command (see SettingsFields). The box beside "衡舟exe地址" is neither checked nor saved.
SettingsBoxes InitialisationWindow::savedBoxes() const
{
    SettingsBoxes boxes;
    boxes.serverHost = m_serverHostBox;
    boxes.mediaBaseUrl = m_playAddressBox;
    boxes.playSource = m_weChatPathBox;
    boxes.homeUserId = m_qqPathBox;
    boxes.weChatCommand = m_homeUserIdBox;
    boxes.qqCommand = m_officeHomeBox;
    return boxes;
}

void InitialisationWindow::onConfirmClicked()
{
    if (trimSpaces(m_serverHostBox->text()).isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("内容不能为空!!"));
        return;
    }
    const SettingsBoxes boxes = savedBoxes();
    const QString refused = refusalOf(boxes);
    if (!refused.isEmpty()) {
        m_ctx.dialogs.message(refused);
        return;
    }
    m_ctx.settingsFile().write(textsOf(boxes));
    m_ctx.dialogs.message(QStringLiteral("系统设置成功!!! 请重新启动系统!!!"));
}

} // namespace site
