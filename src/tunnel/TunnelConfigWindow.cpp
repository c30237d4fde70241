/*
 * Builds the configuration form, fills it from the saved file and saves it back. Box, label and
 * value share one index from 0 to 20, which values, readBack, boxName and the checks in
 * onSaveClicked all rely on. The constructor puts defaults in the boxes; load then overwrites
 * those for which the file has a value. Saving copies the boxes, checks the copy and hands it to
 * FrpcIni for writing.
 */
#include "tunnel/TunnelConfigWindow.h"

#include "platform/Text.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "core/AppContext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace site {

namespace {

// Positions in twips, as the form was drawn.
void place(QWidget *w, int x, int y, int width, int height)
{
    w->setGeometry(twips(x), twips(y), twips(width), twips(height));
}

// Local port, then remote port, in frame order. Only the fifth group has two different ones: local
// 3389, remote 3390.
const char *const kGroupDefaults[FrpcValues::kGroups][2] = {
    {"801", "801"}, {"907", "907"},   {"1433", "1433"},
    {"802", "802"}, {"3389", "3390"}, {"803", "803"},
};

// Frames are placed relative to the window, rows and boxes relative to their frame. The sixth
// frame ends at 240 + 5 * 3045 + 2895 = 18360, within the window's 19050; the third row ends at
// 330 + 2 * 630 + 450 = 2040, within the frame's 2160. New sizes have to keep both true.
constexpr int kFrameTop = 960;
constexpr int kFrameLeft = 240;
constexpr int kFrameWidth = 2895;
constexpr int kFrameGap = 150;
constexpr int kFrameHeight = 2160;
constexpr int kRowTop = 330;
constexpr int kRowStep = 630;
constexpr int kLabelLeft = 105;
constexpr int kLabelWidth = 1500;
constexpr int kBoxLeft = 1620;
constexpr int kBoxWidth = 1170;
constexpr int kRowHeight = 450;
constexpr int kBoxHeight = 360;

} // namespace

FrpcIni tunnelConfigFile(const AppContext &ctx)
{
    return FrpcIni(ctx.drive.path(FrpcIni::kWindowsPath));
}

void initialiseTunnelConfig(AppContext &ctx)
{
    // A failed deletion throws before the message, so success is reported only when the file is
    // gone or was not there.
    tunnelConfigFile(ctx).remove();
    ctx.dialogs.message(QStringLiteral("初始化成功!!!"));
}

TunnelConfigWindow::TunnelConfigWindow(AppContext &ctx, QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    // The order matters: nameControls and the button connections use the widgets that buildUi
    // creates.
    buildUi();
    nameControls();
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_saveButton, &QPushButton::clicked, this, d, QStringLiteral("保存"),
            [this] { onSaveClicked(); });
    onEvent(m_initialiseButton, &QPushButton::clicked, this, d, QStringLiteral("初始化"),
            [this] { onInitialiseClicked(); });
}

void TunnelConfigWindow::buildUi()
{
    setObjectName(WindowName::TunnelConfig);
    setWindowTitle(QStringLiteral("Form1"));
    resize(twips(19050), twips(7695));

    const QString serverLabels[3] = {QStringLiteral("远程服务器ip：server_addr"),
                                     QStringLiteral("server_port "), QStringLiteral("token")};
    const QString serverDefaults[3] = {m_ctx.text(ConfigText::DefaultTunnelServer),
                                       QStringLiteral("7000"),
                                       m_ctx.text(ConfigText::TunnelTokenPlaceholder)};
    // Label left, label width, box left, box width; top and height are the same for all three.
    const int serverPlaces[3][4] = {
        {240, 3000, 3300, 3000}, {6600, 1500, 8100, 1200}, {9600, 900, 10500, 2400}};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = makeLabel(this, QString(), serverLabels[i]);
        m_boxes[i] = makeTextBox(this, QString(), serverDefaults[i], m_labels[i]);
        place(m_labels[i], serverPlaces[i][0], 240, serverPlaces[i][1], kBoxHeight);
        place(m_boxes[i], serverPlaces[i][2], 240, serverPlaces[i][3], kBoxHeight);
    }
    // Masks the display only: text() still returns the real token, which values() needs for
    // saving.
    m_boxes[FrpcValues::kToken]->setEchoMode(QLineEdit::Password);

    for (int g = 0; g < FrpcValues::kGroups; ++g) {
        auto *frame = new QGroupBox(QStringLiteral("Frame%1").arg(g + 1), this);
        const int frameX = kFrameLeft + g * (kFrameWidth + kFrameGap);
        place(frame, frameX, kFrameTop, kFrameWidth, kFrameHeight);
        m_frames[g] = frame;

        const QString texts[3] = {QStringLiteral("127.0.0.1"),
                                  QString::fromLatin1(kGroupDefaults[g][0]),
                                  QString::fromLatin1(kGroupDefaults[g][1])};
        const QString labels[3] = {QStringLiteral("local_ip "), QStringLiteral("local_port "),
                                   g == 0 ? QStringLiteral("远程端口remote_port ")
                                          : QStringLiteral("remote_port ")};
        for (int r = 0; r < 3; ++r) {
            // i counts the boxes of the groups, v all values: the local port of the third group
            // has i = 2 * 3 + 1 = 7 and v = 10.
            const int i = g * 3 + r;
            const int v = FrpcValues::kFirstGroupValue + i;
            QLabel *label = makeLabel(frame, QString(), labels[r]);
            label->setWordWrap(true);
            place(label, kLabelLeft, kRowTop + r * kRowStep, kLabelWidth, kRowHeight);
            // Text5(1) was drawn on the form itself, over Frame1, not inside it.
            const bool onForm = i == 1;
            QLineEdit *box = makeTextBox(onForm ? static_cast<QWidget *>(this) : frame, QString(),
                                         texts[r], label);
            const int boxY = kRowTop + r * kRowStep + (kRowHeight - kBoxHeight) / 2;
            // Geometry is relative to the parent, so the box on the form needs its frame's offset
            // added: x = 240 + 1620 = 1860, y = 960 + 330 + 630 + 45 = 1965.
            if (onForm)
                place(box, frameX + kBoxLeft, kFrameTop + boxY, kBoxWidth, kBoxHeight);
            else
                place(box, kBoxLeft, boxY, kBoxWidth, kBoxHeight);
            m_labels[v] = label;
            m_boxes[v] = box;
        }
    }
    // This box and Frame1 are overlapping siblings, so the box has to be on top to be seen and
    // clicked.
    forwardingBox(1)->raise();

    m_helpFrame = new QGroupBox(QStringLiteral("说明"), this);
    place(m_helpFrame, 240, 3360, 12000, 3000);
    m_helpLabel = makeLabel(m_helpFrame, QString(),
                            QStringLiteral("frpc.exe 和 本软件 两个就可以了 放在C盘c:目录就可以 "
                                           "第一次使用需要先初始化，然后在设置保存 "
                                           "最后把此文件放在windows启动项"));
    m_helpLabel->setWordWrap(true);
    place(m_helpLabel, 240, 360, 11520, 1200);
    m_initialiseButton = makeButton(m_helpFrame, QString(), QStringLiteral("初始化"));
    place(m_initialiseButton, 240, 1800, 1800, 495);

    m_saveButton = makeButton(this, QString(), QStringLiteral("保存"));
    place(m_saveButton, 15600, 5400, 2400, 735);
}

// Runs after buildUi, as it uses the widget pointers without a null check.
void TunnelConfigWindow::nameControls()
{
    // Each control keeps its name on the form; tests and assistive tools find it by that name.
    const std::pair<QWidget *, QString> names[] = {
        {m_helpFrame, QStringLiteral("Frame7")},
        {m_helpLabel, QStringLiteral("Label4")},
        {m_saveButton, QStringLiteral("Command1")},
        {m_initialiseButton, QStringLiteral("Command2")},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(name);
    // The server's boxes are Text1 to Text3; the groups' boxes the control array Text5.
    for (int i = 0; i < FrpcValues::kFirstGroupValue; ++i) {
        m_labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_boxes[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
    }
    for (int i = 0; i < FrpcValues::kGroups * 3; ++i) {
        m_labels[FrpcValues::kFirstGroupValue + i]->setObjectName(
            QStringLiteral("Label5(%1)").arg(i));
        forwardingBox(i)->setObjectName(QStringLiteral("Text5(%1)").arg(i));
    }
    for (int g = 0; g < FrpcValues::kGroups; ++g)
        m_frames[g]->setObjectName(QStringLiteral("Frame%1").arg(g + 1));
}

// Returns the texts untrimmed; FrpcIni trims them in check and in render.
FrpcValues TunnelConfigWindow::values() const
{
    FrpcValues v;
    for (int i = 0; i < FrpcValues::kCount; ++i)
        v[i] = m_boxes[i]->text();
    return v;
}

QString TunnelConfigWindow::boxName(int index) const
{
    // Label texts such as "local_port " end in a space, hence the trim. Index 7 gives group (7 -
    // 3) / 3 = 1 and so "Frame2 local_port".
    const QString label = m_labels.at(index)->text().trimmed();
    if (index < FrpcValues::kFirstGroupValue) return label;
    const int group = (index - FrpcValues::kFirstGroupValue) / 3;
    return m_frames.at(group)->title() + QLatin1Char(' ') + label;
}

void TunnelConfigWindow::load()
{
    // An unreadable file must not keep the window from opening.
    guarded(m_ctx.dialogs, QStringLiteral("读取 ") + FrpcIni::kWindowsPath, [this] { readBack(); });
}

void TunnelConfigWindow::readBack()
{
    const FrpcIni file = tunnelConfigFile(m_ctx);
    // Without a file the defaults from buildUi stay, and no message appears.
    if (!file.exists()) return;
    const FrpcReadBack back = file.read();
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        // A key with an empty value counts as read and clears the box; a missing line leaves the
        // box alone.
        if (back.values[i]) m_boxes[i]->setText(*back.values[i]);
    }
    // Nothing recognised and partly recognised each get a message; a complete file is read
    // silently. The second message can report 21 of 21 values, for example when just a type line
    // is missing.
    if (back.found() == 0) {
        m_ctx.dialogs.message(
            QStringLiteral("%1 不是这个程序写的隧道配置，一个值也没有读出，各框保持原样。")
                .arg(FrpcIni::kWindowsPath));
    } else if (!back.isComplete()) {
        QString text = QStringLiteral("%1 不是完整的配置：读出 %2 个值，应有 %3 个。")
                           .arg(FrpcIni::kWindowsPath)
                           .arg(back.found())
                           .arg(FrpcValues::kCount);
        if (!back.missing.isEmpty())
            text += QStringLiteral("缺少的行：") + back.missing.join(QStringLiteral("、")) +
                    QStringLiteral("。");
        if (back.unknownLines > 0)
            text += QStringLiteral("有 %1 行认不出或重复。").arg(back.unknownLines);
        m_ctx.dialogs.message(text + QStringLiteral("读得到的值已填入，其余各框保持原样。"));
    }
}

void TunnelConfigWindow::onSaveClicked()
{
    if (m_ctx.dialogs.question(QStringLiteral("是确认保存？"), QStringLiteral("请选择")) !=
        Dialogs::Answer::Ok)
        return;
    // The checks and the write below use this one copy of the boxes.
    const FrpcValues v = values();
    // FrpcIni::check accepts an empty address, so it is refused here. The token, the ports and the
    // local addresses may stay empty.
    if (trimSpaces(v[FrpcValues::kServerAddr]).isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("服务器 ip 内容不能为空!!"));
        return;
    }
    // write would refuse the same values, but name them only by number. Checking here first gives
    // the box and the reason, and stops at the first bad value.
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        switch (FrpcIni::check(i, v[i])) {
        case FrpcRefusal::None:
            break;
        case FrpcRefusal::BreaksReading:
            throw Failure(QStringLiteral("“%1”含有换行或配置文件的键名（如“local_ip  =”），"
                                         "会打乱 %2 的读取，未保存。")
                              .arg(boxName(i), FrpcIni::kWindowsPath));
        case FrpcRefusal::NotWritable:
            throw Failure(QStringLiteral("“%1”含有不能原样写入 %2 的字符，未保存。")
                              .arg(boxName(i), FrpcIni::kWindowsPath));
        case FrpcRefusal::BadPort:
            throw Failure(QStringLiteral("“%1”须为 1 到 65535 之间的端口号，或者留空；未保存。")
                              .arg(boxName(i)));
        }
    }
    // Throws when the file cannot be written, so the message below follows only a completed save.
    tunnelConfigFile(m_ctx).write(v);
    m_ctx.dialogs.message(QStringLiteral("成功！！！"));
}

void TunnelConfigWindow::onInitialiseClicked()
{
    // Deletes the file only: the boxes keep their contents, and a later save writes them again.
    initialiseTunnelConfig(m_ctx);
}

} // namespace site
