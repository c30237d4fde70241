#include "settings/SettingsWindow.h"

#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/HostLookup.h"
#include "platform/LabelledComboBox.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "settings/SettingsValues.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <functional>

namespace site {

namespace {

const QString kNotConnected = QStringLiteral(
    "数据库没有连接：播放源列表和数据库里的设置没有读出。可以改好服务器IP/域名后保存设置文件，"
    "再重新启动系统。");
const QString kNotConnectedOnSave = QStringLiteral("数据库没有连接。");
const QString kNotLoaded =
    QStringLiteral("打开本窗口时没能从数据库读出设置，框里不是数据库的值，所以这次没有写数据库；"
                   "关掉本窗口再打开会重新读取。");

} // namespace

SettingsWindow::SettingsWindow(AppContext &ctx, QWidget *parent) : SiteWindow(parent), m_ctx(ctx)
{
    buildUi();
    connectHandlers();
}

void SettingsWindow::buildUi()
{
    setObjectName(QStringLiteral("sys"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(4);
    int n = 0;
    const auto label = [this, &n](const QString &text) {
        return makeLabel(this, QStringLiteral("Label%1").arg(++n), text);
    };
    const auto clearButton = [this](const QString &name) {
        return makeButton(this, name, QStringLiteral("清空"));
    };

    QLabel *l = label(QStringLiteral("服务器IP/域名"));
    m_fwq = makeTextBox(this, QStringLiteral("fwq"), m_ctx.text(ConfigText::DefaultServerHost), l);
    m_command4 = clearButton(QStringLiteral("Command4"));
    m_label8 = makeLabel(this, QStringLiteral("Label8"), QString());
    grid->addWidget(l, 0, 0);
    grid->addWidget(m_fwq, 0, 1);
    grid->addWidget(m_command4, 0, 2);
    grid->addWidget(m_label8, 0, 3);

    l = label(QStringLiteral("播放源http:// /url"));
    m_text3 = new LabelledComboBox(this);
    m_text3->setObjectName(QStringLiteral("Text3"));
    m_text3->setEditable(true);
    // The list holds the catalogue's play sources only; typing adds nothing to it.
    m_text3->setInsertPolicy(QComboBox::NoInsert);
    m_text3->setEditText(QStringLiteral("Combo1"));
    l->setBuddy(m_text3);
    m_text3->setAccessibleName(l->text());
    grid->addWidget(l, 1, 0);
    grid->addWidget(m_text3, 1, 1);

    l = label(QStringLiteral("已选的当前播放源http://"));
    m_text1 = makeTextBox(this, QStringLiteral("Text1"), QString(), l);
    grid->addWidget(l, 2, 0);
    grid->addWidget(m_text1, 2, 1);

    const auto clearableRow = [&](int row, int index, const QString &name, const QString &text,
                                  const QString &design) {
        QLabel *rowLabel = label(text);
        QLineEdit *box = makeTextBox(this, name, design, rowLabel);
        m_command2[index - 2] = clearButton(QStringLiteral("Command2(%1)").arg(index));
        m_command3[index - 2] =
            makeButton(this, QStringLiteral("Command3(%1)").arg(index), QStringLiteral("还原"));
        grid->addWidget(rowLabel, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(m_command2[index - 2], row, 2);
        grid->addWidget(m_command3[index - 2], row, 3);
        return box;
    };
    m_text5 = clearableRow(3, 2, QStringLiteral("Text5"), QStringLiteral("本地上传ip：端口  "),
                           QStringLiteral("127.0.0.1"));
    m_text13 = clearableRow(4, 3, QStringLiteral("Text13"), QStringLiteral("登录名"), QString());
    m_text2 = clearableRow(5, 4, QStringLiteral("Text2"), QStringLiteral("自建衡舟serverip"),
                           QStringLiteral("43544"));

    l = label(QStringLiteral("kq_serve自建tvics"));
    m_text9 = makeTextBox(this, QStringLiteral("Text9"), QString(), l);
    grid->addWidget(l, 6, 0);
    grid->addWidget(m_text9, 6, 1);

    // DatabasePassword: typed here, kept only in the credential store, never shown. Its label
    // has a name of its own: Label8 is the resolved-address label beside fwq.
    l = makeLabel(this, QStringLiteral("DatabasePasswordLabel"), QStringLiteral("数据库密码"));
    m_password = makeTextBox(this, QStringLiteral("DatabasePassword"), QString(), l);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("不改请留空"));
    grid->addWidget(l, 7, 0);
    grid->addWidget(m_password, 7, 1);
    grid->setColumnStretch(1, 1);

    m_command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("确认/ 保存"));
    m_command5 = makeButton(this, QStringLiteral("Command5"), QStringLiteral("fpr设置"));
    setBackColour(m_command5, kLightRed);
    m_command6 = makeButton(this, QStringLiteral("Command6"), QStringLiteral("iis设置"));
    m_command7 = makeButton(this, QStringLiteral("Command7"), QStringLiteral("mstsc"));
    m_command8 = makeButton(this, QStringLiteral("Command8"), QStringLiteral("v318"));
    m_command9 = makeButton(this, QStringLiteral("Command9"), QStringLiteral("栏目"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_command1, m_command5, m_command6, m_command7, m_command8, m_command9})
        buttons->addWidget(b);

    m_status = makeLabel(this, QStringLiteral("StatusLabel"), QString());
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_status->hide();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addLayout(grid);
    root->addLayout(buttons);
    root->addWidget(m_status);
    root->addStretch(1);

    // The style's wide default buttons would not fit the window's width.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    root->activate();
    resize(twips(6495), twips(4230));
    centreOnScreen(this);
}

void SettingsWindow::connectHandlers()
{
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_command1, &QPushButton::clicked, this, d, QStringLiteral("确认/ 保存"),
            [this] { onCommand1Clicked(); });
    onEvent(m_command4, &QPushButton::clicked, this, d, QStringLiteral("清空"),
            [this] { m_fwq->clear(); });
    const std::array<QLineEdit *, 3> cleared{m_text5, m_text13, m_text2};
    for (int i = 0; i < 3; ++i) {
        QLineEdit *box = cleared[i];
        onEvent(m_command2[i], &QPushButton::clicked, this, d, QStringLiteral("清空"),
                [box] { box->clear(); });
        onEvent(m_command3[i], &QPushButton::clicked, this, d, QStringLiteral("还原"),
                [this] { onCommand3Clicked(); });
    }
    onEvent(m_command5, &QPushButton::clicked, this, d, QStringLiteral("fpr设置"),
            [this] { showWindow(QStringLiteral("frpc")); });
    onEvent(m_command6, &QPushButton::clicked, this, d, QStringLiteral("iis设置"),
            [this] { showWindow(QStringLiteral("oa2")); });
    onEvent(m_command7, &QPushButton::clicked, this, d, QStringLiteral("mstsc"),
            [this] { m_ctx.starter.start(QStringLiteral("mstsc.exe"), StyleMaximised); });
    onEvent(m_command8, &QPushButton::clicked, this, d, QStringLiteral("v318"),
            [this] { onCommand8Clicked(); });
    onEvent(m_command9, &QPushButton::clicked, this, d, QStringLiteral("栏目"),
            [this] { showWindow(QStringLiteral("xz")); });
}

void SettingsWindow::showWindow(const QString &name)
{
    m_ctx.windows.show(name);
}

void SettingsWindow::addStatus(const QString &line)
{
    const QString text = m_status->text();
    m_status->setText(text.isEmpty() ? line : text + QLatin1Char('\n') + line);
    m_status->show();
}

void SettingsWindow::load()
{
    // This window is where the user repairs a broken connection: a database step that cannot
    // run is reported in the window, and the settings file can still be corrected and saved.
    bool database = m_ctx.catalogue.isOpen();
    if (!database) addStatus(kNotConnected);
    const auto databaseStep = [this, &database](const std::function<void()> &step) {
        if (!database) return;
        try {
            step();
        } catch (const std::exception &e) {
            database = false;
            addStatus(QStringLiteral("读取数据库里的设置失败：") + describe(e));
        }
    };

    databaseStep([this] {
        // Adding the first item would replace the box's text; keep it.
        const QString text = m_text3->currentText();
        SiteRows(m_ctx.catalogue).walkTvServers([this](const QSqlRecord &row) {
            m_text3->addItem(displayText(row.value(QStringLiteral("ClassName"))));
        });
        m_text3->setCurrentIndex(-1);
        m_text3->setEditText(text);
    });

    const SettingsFile file = m_ctx.settingsFile();
    try {
        if (file.exists()) applySettingsFields(file.readFields(), false, false);
    } catch (const std::exception &e) {
        addStatus(describe(e));
    }

    databaseStep([this] { loadCatalogue(); });
    m_text1->setText(m_text3->currentText());
    // Only values read from the database may be written back into it.
    m_catalogueLoaded = database;
}

void SettingsWindow::loadCatalogue()
{
    const SiteRows rows(m_ctx.catalogue);
    if (rows.tvRowCount() > 0) {
        m_text3->setEditText(displayText(rows.tvIp()));
        m_text2->setText(displayText(rows.dataServerHost()));
        m_text9->setText(displayText(rows.mediaBaseUrl()));
        const QVariant title5 = rows.tvNote();
        if (!title5.isNull()) m_text5->setText(title5.toString());
    } else {
        rows.addTvRow(m_text3->currentText());
    }
}

void SettingsWindow::applySettingsFields(const QStringList &fields, bool onSave, bool withMedia)
{
    // A shorter record than the writers make fills what it has.
    const auto take = [&fields](int i, const std::function<void(const QString &)> &set) {
        if (i < fields.size()) set(fields.at(i));
    };
    take(2, [this](const QString &v) {
        m_text1->setText(v);
        m_text3->setEditText(v);
    });
    take(3, [this](const QString &v) { m_text13->setText(v); });
    take(4, [this](const QString &v) { m_text2->setText(v); });
    if (withMedia)
        m_text9->setText(m_ctx.state.MediaBaseUrl);
    else
        take(5, [this](const QString &v) { m_text9->setText(v); });
    take(0, [this](const QString &v) { m_fwq->setText(v); });
    if (onSave) take(3, [this](const QString &v) { m_ctx.state.HomeUserId = v; });
}

void SettingsWindow::onCommand1Clicked()
{
    Dialogs &d = m_ctx.dialogs;
    if (d.question(QStringLiteral("是确认保存？"), QStringLiteral("请选择")) != Dialogs::Answer::Ok)
        return;
    if (trimSpaces(m_fwq->text()).isEmpty()) {
        d.message(QStringLiteral("服务器 ip 内容不能为空!!"));
        return;
    }
    const QList<QWidget *> boxes{m_fwq, m_text1, m_text3, m_text13, m_text2, m_text9};
    QList<LabelledValue> values;
    QStringList texts;
    for (QWidget *box : boxes) {
        const auto *combo = qobject_cast<QComboBox *>(box);
        const QString text = combo ? combo->currentText() : static_cast<QLineEdit *>(box)->text();
        values.append({box->accessibleName(), text});
        texts << text;
    }
    const QString refused = unsafeValueMessage(values);
    if (!refused.isEmpty()) {
        d.message(refused);
        return;
    }

    // The two parts are saved apart: a database that fails must not keep the user from fixing
    // the server host in the settings file.
    const QString databaseProblem = saveDatabasePart();
    const SettingsFile file = m_ctx.settingsFile();
    try {
        file.writeLine(texts);
    } catch (const std::exception &e) {
        d.message(QStringLiteral("设置文件没有保存：") + describe(e) +
                  (databaseProblem.isEmpty()
                       ? QStringLiteral("\n数据库部分已保存。")
                       : QStringLiteral("\n数据库部分也没有保存：") + databaseProblem));
        return;
    }
    storeDatabasePassword();
    m_fwq->setText(trimSpaces(m_fwq->text()));
    if (file.exists()) applySettingsFields(file.readFields(), true, databaseProblem.isEmpty());
    if (!resolveServerHost()) return;

    if (!databaseProblem.isEmpty()) {
        d.message(
            QStringLiteral("设置文件已保存。播放源、本地上传ip和两个服务器链接没有存进数据库：") +
            databaseProblem + QStringLiteral(" 请重新启动系统!!!"));
        return;
    }
    d.message(m_ctx.state.MediaBaseUrl);
    d.message(QStringLiteral("系统设置成功!!!!!"));
}

QString SettingsWindow::saveDatabasePart()
{
    if (!m_ctx.catalogue.isOpen()) return kNotConnectedOnSave;
    if (!m_catalogueLoaded) return kNotLoaded;
    StoredLinks links;
    try {
        links = saveCatalogue();
    } catch (const std::exception &e) {
        return describe(e);
    }
    m_ctx.state.MediaBaseUrl = links.mediaBaseUrl;
    m_ctx.state.DataServerHost = links.dataServerHost;
    m_ctx.dialogs.message(m_text9->text());
    m_ctx.dialogs.message(m_ctx.state.MediaBaseUrl);
    return {};
}

SettingsWindow::StoredLinks SettingsWindow::saveCatalogue()
{
    // All or nothing: a failure midway leaves the database as it was.
    const SiteRows rows(m_ctx.catalogue);
    StoredLinks links;
    m_ctx.catalogue.inTransaction([&] {
        rows.updateTvRow(trimSpaces(m_text3->currentText()), trimSpaces(m_text5->text()));
        rows.setDataServerHost(m_text2->text());
        rows.setMediaBaseUrl(m_text9->text());
        links.mediaBaseUrl = displayText(rows.mediaBaseUrl());
        links.dataServerHost = displayText(rows.dataServerHost());
    });
    return links;
}

void SettingsWindow::storeDatabasePassword()
{
    const QString password = m_password->text();
    if (password.isEmpty()) return;
    m_password->clear();
    if (m_ctx.secrets.write(kDatabasePassword, password))
        addStatus(QStringLiteral("数据库密码已存入系统的凭据库，重新启动系统后生效。"));
    else
        m_ctx.dialogs.message(QStringLiteral("系统的凭据库没有保存数据库密码。"));
}

bool SettingsWindow::resolveServerHost()
{
    if (!startSockets(m_ctx.dialogs)) return false;
    const QString address = m_ctx.resolve(m_fwq->text());
    if (address.isEmpty()) {
        m_label8->clear();
        m_fwq->setText(kUnresolvedHost);
    } else {
        m_label8->setText(address);
    }
    return true;
}

void SettingsWindow::onCommand3Clicked()
{
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + QStringLiteral("http://") +
                            m_text3->currentText() +
                            QStringLiteral("/tv_tessavane_com/jiaoben4918/index.html"),
                        StyleMinimised);
}

void SettingsWindow::onCommand8Clicked()
{
    // Without a stored code nothing can match: an empty or cancelled answer must not open it.
    const std::optional<QString> code = m_ctx.secrets.read(kVideoAccessCode);
    if (!code || code->isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("没有设置 v318 的访问码，v318 不能打开。"
                                             "请管理员用 --set-secret VideoAccessCode 设置。"));
        return;
    }
    const std::optional<QString> typed =
        m_ctx.dialogs.input(QStringLiteral("请输入要pwd:"), QStringLiteral("pwd"), true);
    if (!typed || typed->isEmpty()) return;
    if (secretsEqual(*typed, *code)) showWindow(QStringLiteral("musicav"));
}

} // namespace site
