#include "settings/InitialisationWindow.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "settings/SettingsValues.h"
#include "core/AppContext.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace site {

InitialisationWindow::InitialisationWindow(AppContext &ctx, QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    buildUi();
    onEvent(m_command1, &QPushButton::clicked, this, m_ctx.dialogs, QStringLiteral("确认"),
            [this] { onCommand1Clicked(); });
}

void InitialisationWindow::buildUi()
{
    setObjectName(QStringLiteral("csh"));
    setWindowTitle(QStringLiteral("系统初始化"));
    // A fixed dialog frame without minimise and maximise buttons, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // A tool window does not end the program when closed; this one must while it is alone.
    setAttribute(Qt::WA_QuitOnClose, true);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(4);
    int n = 0;
    const auto row = [this, form, &n](const QString &name, const QString &label,
                                      const QString &text) {
        QLabel *l = makeLabel(this, QStringLiteral("Label%1").arg(++n), label);
        QLineEdit *box = makeTextBox(this, name, text, l);
        form->addRow(l, box);
        return box;
    };
    m_fwq = row(QStringLiteral("fwq"), QStringLiteral("服务器IP/域名"),
                m_ctx.text(ConfigText::DefaultServerHost));
    m_text1 = row(QStringLiteral("Text1"), QStringLiteral("播放ip：端口 /url"), QString());
    m_text3 = row(QStringLiteral("Text3"), QStringLiteral("衡舟exe地址"), QString());
    m_text5 = row(QStringLiteral("Text5"), QStringLiteral("微信EXE地址"), QString());
    m_text13 = row(QStringLiteral("Text13"), QStringLiteral("QQ EXE地址"), QString());
    m_text2 = row(QStringLiteral("Text2"), QStringLiteral("我的主页ID;"), QString());
    m_text9 = row(QStringLiteral("Text9"), QStringLiteral("办公主页"), QString());
    m_command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("确认"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(form);
    root->addWidget(m_command1, 0, Qt::AlignHCenter);
    setFixedSize(twips(4710), twips(3585));
}

void InitialisationWindow::onCommand1Clicked()
{
    if (trimSpaces(m_fwq->text()).isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("内容不能为空!!"));
        return;
    }
    // The box beside "衡舟exe地址" is neither checked nor saved.
    const QList<QLineEdit *> saved{m_fwq, m_text1, m_text5, m_text13, m_text2, m_text9};
    QList<LabelledValue> values;
    QStringList texts;
    for (QLineEdit *box : saved) {
        values.append({box->accessibleName(), box->text()});
        texts << box->text();
    }
    const QString refused = unsafeValueMessage(values);
    if (!refused.isEmpty()) {
        m_ctx.dialogs.message(refused);
        return;
    }
    m_ctx.settingsFile().writeLine(texts);
    m_ctx.dialogs.message(QStringLiteral("系统设置成功!!! 请重新启动系统!!!"));
}

} // namespace site
