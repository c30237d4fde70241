/*
 * Shows and saves settings that live in two places, the settings file and the catalogue database.
 * The constructor only creates, names and connects the controls. load() then fills them in a fixed
 * order: the list of play sources, the file's fields, and last the database's values, which
 * replace the file's in the boxes they share. It also records whether the database was read, and a
 * save leaves the database alone when it was not. A save checks the boxes first, then writes the
 * database, the file and the password, and looks up the server host at the end.
 */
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
#include "platform/Text.h"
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
#include <utility>

namespace site {

namespace {

const QString kNotConnected = QStringLiteral(
    "数据库没有连接：播放源列表和数据库里的设置没有读出。可以改好服务器IP/域名后保存设置文件，"
    "再重新启动系统。");
// Returned as a reason by saveDatabasePart(); onSaveClicked() sets it into a longer message.
const QString kNotConnectedOnSave = QStringLiteral("数据库没有连接。");
const QString kNotLoaded =
    QStringLiteral("打开本窗口时没能从数据库读出设置，框里不是数据库的值，所以这次没有写数据库；"
                   "关掉本窗口再打开会重新读取。");

} // namespace

SettingsWindow::SettingsWindow(AppContext &ctx, QWidget *parent) : SiteWindow(parent), m_ctx(ctx)
{
    // The order matters: naming and connecting both use the pointers that buildUi() fills.
    buildUi();
    nameControls();
    connectHandlers();
}

void SettingsWindow::buildUi()
{
    setObjectName(WindowName::Settings);
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(4);
    int n = 0;
    // Numbers the labels in the order they are created. The seven calls below give Label1 to
    // Label7, so a label added between them would rename those after it.
    const auto label = [this, &n](const QString &text) {
        return makeLabel(this, QStringLiteral("Label%1").arg(++n), text);
    };
    const auto clearButton = [this] { return makeButton(this, QString(), QStringLiteral("清空")); };

    QLabel *l = label(QStringLiteral("服务器IP/域名"));
    m_serverHostBox = makeTextBox(this, QString(), m_ctx.text(ConfigText::DefaultServerHost), l);
    m_clearServerHostButton = clearButton();
    m_resolvedAddressLabel = makeLabel(this, QString(), QString());
    grid->addWidget(l, 0, 0);
    grid->addWidget(m_serverHostBox, 0, 1);
    grid->addWidget(m_clearServerHostButton, 0, 2);
    grid->addWidget(m_resolvedAddressLabel, 0, 3);

    l = label(QStringLiteral("播放源http:// /url"));
    m_playSourceBox = new LabelledComboBox(this);
    m_playSourceBox->setEditable(true);
    // The list holds the catalogue's play sources only; typing adds nothing to it.
    m_playSourceBox->setInsertPolicy(QComboBox::NoInsert);
    m_playSourceBox->setEditText(QStringLiteral("Combo1"));
    l->setBuddy(m_playSourceBox);
    // makeTextBox() is given the label for the other boxes, but the combo box is tied to its label
    // by hand. refusalOf() names a refused box by this accessible name.
    m_playSourceBox->setAccessibleName(l->text());
    grid->addWidget(l, 1, 0);
    grid->addWidget(m_playSourceBox, 1, 1);

    l = label(QStringLiteral("已选的当前播放源http://"));
    m_currentPlaySourceBox = makeTextBox(this, QString(), QString(), l);
    grid->addWidget(l, 2, 0);
    grid->addWidget(m_currentPlaySourceBox, 2, 1);

    const auto clearableRow = [&](int row, const QString &text, const QString &design) {
        // Rows 3, 4 and 5 become indexes 0, 1 and 2, the range that the loops in nameControls()
        // and connectHandlers() run over. A clearable row elsewhere in the grid needs another way
        // to get its index.
        const int i = row - 3;
        QLabel *rowLabel = label(text);
        QLineEdit *box = makeTextBox(this, QString(), design, rowLabel);
        m_clearButtons[i] = clearButton();
        m_restoreButtons[i] = makeButton(this, QString(), QStringLiteral("还原"));
        grid->addWidget(rowLabel, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(m_clearButtons[i], row, 2);
        grid->addWidget(m_restoreButtons[i], row, 3);
        return box;
    };
    m_uploadAddressBox =
        clearableRow(3, QStringLiteral("本地上传ip：端口  "), QStringLiteral("127.0.0.1"));
    m_loginNameBox = clearableRow(4, QStringLiteral("登录名"), QString());
    m_dataServerHostBox =
        clearableRow(5, QStringLiteral("自建衡舟serverip"), QStringLiteral("43544"));

    l = label(QStringLiteral("kq_serve自建tvics"));
    m_mediaBaseUrlBox = makeTextBox(this, QString(), QString(), l);
    grid->addWidget(l, 6, 0);
    grid->addWidget(m_mediaBaseUrlBox, 6, 1);

    // DatabasePassword: typed here, kept only in the credential store, never shown. Its label
    // has a name of its own: Label8 is the resolved-address label beside fwq.
    l = makeLabel(this, QStringLiteral("DatabasePasswordLabel"), QStringLiteral("数据库密码"));
    m_password = makeTextBox(this, QString(), QString(), l);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("不改请留空"));
    grid->addWidget(l, 7, 0);
    grid->addWidget(m_password, 7, 1);
    // Spare width goes to the column of boxes, while labels and buttons keep theirs.
    grid->setColumnStretch(1, 1);

    m_saveButton = makeButton(this, QString(), QStringLiteral("确认/ 保存"));
    m_tunnelButton = makeButton(this, QString(), QStringLiteral("fpr设置"));
    setBackColour(m_tunnelButton, kLightRed);
    m_officePageButton = makeButton(this, QString(), QStringLiteral("iis设置"));
    m_remoteDesktopButton = makeButton(this, QString(), QStringLiteral("mstsc"));
    m_v318Button = makeButton(this, QString(), QStringLiteral("v318"));
    m_columnsButton = makeButton(this, QString(), QStringLiteral("栏目"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_saveButton, m_tunnelButton, m_officePageButton, m_remoteDesktopButton,
                           m_v318Button, m_columnsButton})
        buttons->addWidget(b);

    m_status = makeLabel(this, QString(), QString());
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Stays hidden until addStatus() has a line to show.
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
    // Lets the layout take in the new minimum widths before the window gets its size and is
    // centred.
    root->activate();
    resize(twips(6495), twips(4230));
    centreOnScreen(this);
}

void SettingsWindow::nameControls()
{
    // Each control keeps its name on the form; tests and assistive tools find it by that name.
    const std::pair<QWidget *, QString> names[] = {
        {m_serverHostBox, QStringLiteral("fwq")},
        {m_clearServerHostButton, QStringLiteral("Command4")},
        {m_resolvedAddressLabel, QStringLiteral("Label8")},
        {m_playSourceBox, QStringLiteral("Text3")},
        {m_currentPlaySourceBox, QStringLiteral("Text1")},
        {m_uploadAddressBox, QStringLiteral("Text5")},
        {m_loginNameBox, QStringLiteral("Text13")},
        {m_dataServerHostBox, QStringLiteral("Text2")},
        {m_mediaBaseUrlBox, QStringLiteral("Text9")},
        {m_password, QStringLiteral("DatabasePassword")},
        {m_saveButton, QStringLiteral("Command1")},
        {m_tunnelButton, QStringLiteral("Command5")},
        {m_officePageButton, QStringLiteral("Command6")},
        {m_remoteDesktopButton, QStringLiteral("Command7")},
        {m_v318Button, QStringLiteral("Command8")},
        {m_columnsButton, QStringLiteral("Command9")},
        {m_status, QStringLiteral("StatusLabel")},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(name);
    // The rows of Text5, Text13 and Text2 carry the control arrays' indexes 2 to 4.
    for (int i = 0; i < 3; ++i) {
        m_clearButtons[i]->setObjectName(QStringLiteral("Command2(%1)").arg(i + 2));
        m_restoreButtons[i]->setObjectName(QStringLiteral("Command3(%1)").arg(i + 2));
    }
}

void SettingsWindow::connectHandlers()
{
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_saveButton, &QPushButton::clicked, this, d, QStringLiteral("确认/ 保存"),
            [this] { onSaveClicked(); });
    onEvent(m_clearServerHostButton, &QPushButton::clicked, this, d, QStringLiteral("清空"),
            [this] { m_serverHostBox->clear(); });
    // Must list the boxes in the order of the clearableRow() calls, because index i pairs a box
    // with its own button. Swapping two entries would make a button clear another row's box.
    const std::array<QLineEdit *, 3> cleared{m_uploadAddressBox, m_loginNameBox,
                                             m_dataServerHostBox};
    for (int i = 0; i < 3; ++i) {
        QLineEdit *box = cleared[i];
        // The pointer is captured by value, since the variable box is gone when the loop's turn
        // ends.
        onEvent(m_clearButtons[i], &QPushButton::clicked, this, d, QStringLiteral("清空"),
                [box] { box->clear(); });
        onEvent(m_restoreButtons[i], &QPushButton::clicked, this, d, QStringLiteral("还原"),
                [this] { onRestoreClicked(); });
    }
    onEvent(m_tunnelButton, &QPushButton::clicked, this, d, QStringLiteral("fpr设置"),
            [this] { showWindow(WindowName::TunnelLauncher); });
    onEvent(m_officePageButton, &QPushButton::clicked, this, d, QStringLiteral("iis设置"),
            [this] { showWindow(WindowName::StatusPage); });
    onEvent(m_remoteDesktopButton, &QPushButton::clicked, this, d, QStringLiteral("mstsc"),
            [this] { m_ctx.starter.start(QStringLiteral("mstsc.exe"), StyleMaximised); });
    onEvent(m_v318Button, &QPushButton::clicked, this, d, QStringLiteral("v318"),
            [this] { onV318Clicked(); });
    onEvent(m_columnsButton, &QPushButton::clicked, this, d, QStringLiteral("栏目"),
            [this] { showWindow(WindowName::Columns); });
}

void SettingsWindow::showWindow(const QString &name)
{
    m_ctx.windows.show(name);
}

void SettingsWindow::addStatus(const QString &line)
{
    const QString text = m_status->text();
    // Lines pile up, so a later problem does not hide an earlier one: "A" followed by "B" shows as
    // "A", a line break and "B".
    m_status->setText(text.isEmpty() ? line : text + QLatin1Char('\n') + line);
    m_status->show();
}

void SettingsWindow::load()
{
    // This window is where the user repairs a broken connection: a database step that cannot
    // run is reported in the window, and the settings file can still be corrected and saved.
    bool database = m_ctx.catalogue.isOpen();
    if (!database) addStatus(kNotConnected);
    // Takes the flag by reference, so one failing step makes the steps after it do nothing. The
    // user then reads one database message, and load() goes on with the settings file.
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
        const QString text = m_playSourceBox->currentText();
        SiteRows(m_ctx.catalogue).walkTvServers([this](const QSqlRecord &row) {
            m_playSourceBox->addItem(displayText(row.value(QStringLiteral("ClassName"))));
        });
        // Choosing no entry empties the edit field, so the kept text is put back after this and
        // not before.
        m_playSourceBox->setCurrentIndex(-1);
        m_playSourceBox->setEditText(text);
    });

    const SettingsFile file = m_ctx.settingsFile();
    // Has a catch of its own, so a file that cannot be read is reported and the database's values
    // are still loaded.
    try {
        if (file.exists()) showSettingsFile(file.read());
    } catch (const std::exception &e) {
        addStatus(describe(e));
    }

    // Comes after the file: when the settings row is missing, loadCatalogue() creates it from the
    // play source box, which the file may just have filled. When the row exists, its value
    // replaces the file's.
    databaseStep([this] { loadCatalogue(); });
    // Copied last, so that the current source matches whichever of the file and the database had
    // the final say.
    m_currentPlaySourceBox->setText(m_playSourceBox->currentText());
    // Only values read from the database may be written back into it.
    m_catalogueLoaded = database;
}

void SettingsWindow::loadCatalogue()
{
    const SiteRows rows(m_ctx.catalogue);
    // Remembered before addTvRow() can create the row. The note is read further down only from a
    // row that was already there.
    const bool hadRow = rows.tvRowCount() > 0;
    if (hadRow)
        m_playSourceBox->setEditText(displayText(rows.tvIp()));
    else
        rows.addTvRow(m_playSourceBox->currentText());
    // The links are read also when the settings row was missing: a save writes them back, and
    // the file's fields 4 and 5 that the boxes held may be a first run's home id and office page.
    m_dataServerHostBox->setText(displayText(rows.dataServerHost()));
    m_mediaBaseUrlBox->setText(displayText(rows.mediaBaseUrl()));
    if (hadRow) {
        const QVariant title5 = rows.tvNote();
        // A null note keeps the text the box started with, while an empty one clears it.
        if (!title5.isNull()) m_uploadAddressBox->setText(title5.toString());
    }
}

// Where the form puts its boxes in the settings file (see SettingsFields).
SettingsBoxes SettingsWindow::savedBoxes() const
{
    // Holds pointers to the boxes, not their texts, so textsOf() reads what they contain at the
    // time of its call. showSettingsFile() puts the last three fields back into these same boxes,
    // so a change here needs the same change there. The upload address is not among them, as it is
    // saved only in the database.
    SettingsBoxes boxes;
    boxes.serverHost = m_serverHostBox;
    boxes.mediaBaseUrl = m_currentPlaySourceBox;
    boxes.playSource = m_playSourceBox;
    boxes.homeUserId = m_loginNameBox;
    boxes.weChatCommand = m_dataServerHostBox;
    boxes.qqCommand = m_mediaBaseUrlBox;
    return boxes;
}

void SettingsWindow::showSettingsFile(const SettingsReading &file)
{
    // The current play source shows field 2, as the list does; field 1 is only written. A field
    // the file does not reach leaves its box as it is.
    if (file.playSource) {
        m_currentPlaySourceBox->setText(*file.playSource);
        m_playSourceBox->setEditText(*file.playSource);
    }
    // A field that is present but empty clears its box, unlike one that the file does not reach.
    if (file.homeUserId) m_loginNameBox->setText(*file.homeUserId);
    if (file.weChatCommand) m_dataServerHostBox->setText(*file.weChatCommand);
    if (file.qqCommand) m_mediaBaseUrlBox->setText(*file.qqCommand);
    if (file.serverHost) m_serverHostBox->setText(*file.serverHost);
}

void SettingsWindow::onSaveClicked()
{
    Dialogs &d = m_ctx.dialogs;
    if (d.question(QStringLiteral("是确认保存？"), QStringLiteral("请选择")) != Dialogs::Answer::Ok)
        return;
    // Spaces alone count as empty, and the check runs before either part is saved.
    if (trimSpaces(m_serverHostBox->text()).isEmpty()) {
        d.message(QStringLiteral("服务器 ip 内容不能为空!!"));
        return;
    }
    const SettingsBoxes boxes = savedBoxes();
    // Checked before the database part as well, so a refused text leaves both stores untouched, as
    // the message says.
    const QString refused = refusalOf(boxes);
    if (!refused.isEmpty()) {
        d.message(refused);
        return;
    }

    // The two parts are saved apart: a database that fails must not keep the user from fixing
    // the server host in the settings file.
    const QString databaseProblem = saveDatabasePart();
    // From here on, an empty databaseProblem means that the database part was saved; otherwise it
    // holds the reason for the messages below.
    const SettingsFile file = m_ctx.settingsFile();
    try {
        file.write(textsOf(boxes));
    } catch (const std::exception &e) {
        // The database part has already run and is not undone, so the message tells how it ended.
        // Returning here also skips the password and the host lookup.
        d.message(QStringLiteral("设置文件没有保存：") + describe(e) +
                  (databaseProblem.isEmpty()
                       ? QStringLiteral("\n数据库部分已保存。")
                       : QStringLiteral("\n数据库部分也没有保存：") + databaseProblem));
        return;
    }
    // Reached only after the file was written, so a password is not stored by a save that failed
    // there.
    storeDatabasePassword();
    m_serverHostBox->setText(trimSpaces(m_serverHostBox->text()));
    if (file.exists()) {
        // Read back from the file, so the boxes show what it really holds. This also fills the
        // media link box from its field, which is why the database's link is set after it.
        const SettingsReading saved = file.read();
        showSettingsFile(saved);
        // The media link box shows the link as the database now holds it, when it was saved.
        if (databaseProblem.isEmpty()) m_mediaBaseUrlBox->setText(m_ctx.state.mediaBaseUrl);
        // Updates the running program's home user id at once, from the field that the login name
        // box fills.
        if (saved.homeUserId) m_ctx.state.homeUserId = *saved.homeUserId;
    }
    // Both parts have been dealt with by now. A false result only ends the handler before its
    // closing messages.
    if (!resolveServerHost()) return;

    if (!databaseProblem.isEmpty()) {
        d.message(
            QStringLiteral("设置文件已保存。播放源、本地上传ip和两个服务器链接没有存进数据库：") +
            databaseProblem + QStringLiteral(" 请重新启动系统!!!"));
        return;
    }
    d.message(m_ctx.state.mediaBaseUrl);
    d.message(QStringLiteral("系统设置成功!!!!!"));
}

QString SettingsWindow::saveDatabasePart()
{
    // Returns the reason why nothing was saved, or an empty text after success. The first test is
    // for a closed database. The second is for one that is open but was not read by load(), when
    // the boxes may hold the file's texts or their starting texts.
    if (!m_ctx.catalogue.isOpen()) return kNotConnectedOnSave;
    if (!m_catalogueLoaded) return kNotLoaded;
    StoredLinks links;
    try {
        links = saveCatalogue();
    } catch (const std::exception &e) {
        return describe(e);
    }
    // The shared state changes only after saveCatalogue() has returned, so a failed save leaves
    // the running program with its former links.
    m_ctx.state.mediaBaseUrl = links.mediaBaseUrl;
    m_ctx.state.dataServerHost = links.dataServerHost;
    m_ctx.dialogs.message(m_mediaBaseUrlBox->text());
    m_ctx.dialogs.message(m_ctx.state.mediaBaseUrl);
    return {};
}

SettingsWindow::StoredLinks SettingsWindow::saveCatalogue()
{
    // All or nothing: a failure midway leaves the database as it was.
    const SiteRows rows(m_ctx.catalogue);
    StoredLinks links;
    m_ctx.catalogue.inTransaction([&] {
        // The play source and the upload address are trimmed, while the two links below go in as
        // typed.
        rows.updateTvRow(trimSpaces(m_playSourceBox->currentText()),
                         trimSpaces(m_uploadAddressBox->text()));
        rows.setDataServerHost(m_dataServerHostBox->text());
        rows.setMediaBaseUrl(m_mediaBaseUrlBox->text());
        // Read back inside the transaction instead of copied from the boxes, so the caller gets
        // the links as the database gives them.
        links.mediaBaseUrl = displayText(rows.mediaBaseUrl());
        links.dataServerHost = displayText(rows.dataServerHost());
    });
    return links;
}

void SettingsWindow::storeDatabasePassword()
{
    const QString password = m_password->text();
    // Empty means that the stored password stays, as the placeholder in the box tells the user.
    if (password.isEmpty()) return;
    // Cleared before the write, so the password leaves the box even when the store refuses it; the
    // user then has to type it again.
    m_password->clear();
    if (m_ctx.secrets.write(kDatabasePassword, password))
        addStatus(QStringLiteral("数据库密码已存入系统的凭据库，重新启动系统后生效。"));
    else
        m_ctx.dialogs.message(QStringLiteral("系统的凭据库没有保存数据库密码。"));
}

bool SettingsWindow::resolveServerHost()
{
    // False means only that sockets could not be started. A host that cannot be resolved still
    // returns true, and the save goes on to its closing messages.
    if (!startSockets(m_ctx.dialogs)) return false;
    const QString address = m_ctx.resolve(m_serverHostBox->text());
    if (address.isEmpty()) {
        m_resolvedAddressLabel->clear();
        // Only the box shows this marker; the settings file was written earlier with the host as
        // typed.
        m_serverHostBox->setText(kUnresolvedHost);
    } else {
        m_resolvedAddressLabel->setText(address);
    }
    return true;
}

void SettingsWindow::onRestoreClicked()
{
    // Changes no box: it opens a page on the play source now in the list box. The scheme is added
    // here, so the box has to hold the source without one.
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + QStringLiteral("http://") +
                            m_playSourceBox->currentText() +
                            QStringLiteral("/tv_tessavane_com/jiaoben4918/index.html"),
                        StyleMinimised);
}

void SettingsWindow::onV318Clicked()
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
    // A cancelled prompt and an empty answer both end here without a message.
    if (!typed || typed->isEmpty()) return;
    // A wrong code is met with silence: the window simply does not open.
    if (secretsEqual(*typed, *code)) showWindow(WindowName::V318Video);
}

} // namespace site
