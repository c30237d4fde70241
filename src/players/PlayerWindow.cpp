/*
 * Builds the common player window and offers the calls that fill it with buttons, lists, captions
 * and status lines. The constructor names the window, makes the core, lays out the widgets and
 * only then attaches the core to them. showList() puts a query's rows into the grid through the
 * core's data control, from which the core plays. Choosing a featured button records its slot in
 * the shared state as the upload category.
 */
#include "players/PlayerWindow.h"

#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "platform/WebAddress.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace site {

namespace {

// Buttons of the featured column share its height with 17 others; the form's are 375 twips.
constexpr int kFeaturedHeightTwips = 375;
// The form's buttons in the first 17 places stand in the column; the rest in the bottom row.
constexpr int kColumnButtons = 17;

} // namespace

PlayerWindow::PlayerWindow(AppContext &ctx, const QString &name, int featuredButtons,
                           const QString &infoName, std::unique_ptr<MediaPlayer> player,
                           QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    // Comes before the core is made, since the core passes objectName to the memory that stores
    // volume and last entry.
    setObjectName(name);
    // The window is passed twice: once as the owner of the data control and timer, once as the
    // form that supplies addresses and shows rows.
    m_core = std::make_unique<PlayerCore>(ctx, *this, *this, std::move(player));
    m_player = &m_core->player();
    m_data = &m_core->dataControl();
    m_timer = m_core->timer();
    // Sized before buildUi(), which stores the buttons by index.
    m_featuredButtons.resize(featuredButtons);
    buildUi();
    m_infoText->setAccessibleName(infoName);
    // Needs the widgets from buildUi(): the core keeps pointers to them and restores the
    // remembered settings here.
    m_core->attach(m_playButton, m_repeatCheck, m_grid, m_detailLabel);

    for (int i = 0; i < featuredButtons; ++i) {
        // The index is captured by value, so each button reports its own number after the loop has
        // ended.
        onEvent(m_featuredButtons[i], &QPushButton::clicked, this, m_ctx.dialogs,
                QStringLiteral("精选"), [this, i] { onFeaturedClicked(i); });
    }
}

// The core goes first, while the form it saves from is still there.
PlayerWindow::~PlayerWindow() = default;

void PlayerWindow::buildUi()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_grid = new DataGrid(QStringLiteral("DataGrid1"),
                          {QStringLiteral("名称"), QStringLiteral("时间")}, this);
    m_playButton = makeButton(this, QStringLiteral("Command1"), QStringLiteral("播放"));
    m_repeatCheck = makeCheckBox(this, QStringLiteral("Check1"), QStringLiteral("单曲循环"));
    m_statusLabel = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("等待播放。。。"));
    m_detailLabel = makeLabel(this, QStringLiteral("Label2"), QString());
    m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_infoText = makeTextBox(this, QStringLiteral("Text1"), QString(), nullptr);

    const int featuredHeight = twips(kFeaturedHeightTwips);
    for (int i = 0; i < featuredCount(); ++i) {
        QPushButton *b =
            makeButton(this, QStringLiteral("Command7(%1)").arg(i), QStringLiteral("Command7"));
        b->setMinimumWidth(twips(1800));
        // Only buttons in the column get the fixed height; those in the bottom row keep their
        // natural one.
        if (i < kColumnButtons) b->setFixedHeight(featuredHeight);
        m_featuredButtons[i] = b;
    }

    // The featured column at the right edge: the frame "精选" with the upload button and most
    // featured buttons, the rest below it in the same column.
    auto *featuredFrame = new QGroupBox(QStringLiteral("精选"), this);
    featuredFrame->setObjectName(QStringLiteral("Frame1"));
    m_uploadButton =
        makeButton(featuredFrame, QStringLiteral("Command6"), QStringLiteral("Command6"));
    m_uploadButton->setFixedHeight(featuredHeight);
    auto *frameLayout = new QVBoxLayout(featuredFrame);
    frameLayout->setContentsMargins(4, 2, 4, 4);
    frameLayout->setSpacing(2);
    frameLayout->addWidget(m_uploadButton);
    auto *featured = new QVBoxLayout;
    featured->setSpacing(2);
    featured->addWidget(featuredFrame);
    for (int i = 0; i < std::min(featuredCount(), kColumnButtons); ++i) {
        // With 20 buttons, 0 and 2 to 11 stand in the frame under the upload button, 1 and 12 to
        // 16 below the frame, and 17 to 19 in the bottom row.
        if (i == 0 || (i >= 2 && i <= 11))
            frameLayout->addWidget(m_featuredButtons[i]);
        else
            featured->addWidget(m_featuredButtons[i]);
    }
    // Takes the spare height, so the column's buttons stay together at the top.
    featured->addStretch(1);

    auto *left = new QVBoxLayout;
    // A player may have no widget; the column then starts with the two labels.
    if (QWidget *playerWidget = m_player->widget()) {
        playerWidget->setParent(this);
        playerWidget->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
        left->addWidget(playerWidget, 1);
    }
    left->addWidget(m_statusLabel);
    left->addWidget(m_detailLabel);
    // This row, the list row and the bottom row are members because the add calls put controls
    // into them after the layout is built.
    m_playRow = new QHBoxLayout;
    m_playRow->addWidget(m_playButton);
    m_playRow->addWidget(m_repeatCheck);
    m_playRow->addStretch(1);
    m_playRow->addWidget(m_infoText);
    left->addLayout(m_playRow);

    auto *middle = new QVBoxLayout;
    middle->addWidget(m_grid, 1);
    m_listRow = new QHBoxLayout;
    middle->addLayout(m_listRow);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(middle, 2);
    top->addLayout(featured);

    m_bottomRow = new QHBoxLayout;
    // The stretch pushes the row's buttons to the right edge. It also counts as an item when
    // addButton() works out a position.
    m_bottomRow->addStretch(1);
    for (int i = kColumnButtons; i < featuredCount(); ++i)
        m_bottomRow->addWidget(m_featuredButtons[i]);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addLayout(top, 1);
    root->addLayout(m_bottomRow);

    m_grid->setDataSource(m_data);
    // The form's size, 17325 x 9075 twips. An explicit minimum keeps the layout from making the
    // window larger than that on a platform whose buttons or fonts run bigger.
    setMinimumSize(QSize(0, 0));
    resize(twips(17325), twips(9075));
}

QPushButton *PlayerWindow::addButton(QHBoxLayout *row, const QString &name, const QString &caption,
                                     std::function<void()> handler)
{
    QPushButton *b = makeButton(this, name, caption);
    // The bottom row keeps the featured overflow at its end.
    const int at = row == m_bottomRow ? row->count() - (featuredCount() - kColumnButtons) : -1;
    // With 20 featured buttons the bottom row starts with 4 items, the stretch and 3 buttons, so
    // the first added button goes to 4 - 3 = 1, right after the stretch. The next finds 5 items
    // and goes to 2, so added buttons keep the order of their calls. In the other rows -1 means
    // the end.
    row->insertWidget(at < 0 ? row->count() : at, b);
    onEvent(b, &QPushButton::clicked, this, m_ctx.dialogs, caption, std::move(handler));
    return b;
}

QPushButton *PlayerWindow::addListButton(const QString &name, const QString &caption,
                                         std::function<void()> handler)
{
    return addButton(m_listRow, name, caption, std::move(handler));
}

QPushButton *PlayerWindow::addBottomButton(const QString &name, const QString &caption,
                                           std::function<void()> handler)
{
    return addButton(m_bottomRow, name, caption, std::move(handler));
}

QLineEdit *PlayerWindow::addPlayRowText(const QString &name, const QString &accessibleName)
{
    QLineEdit *e = makeTextBox(this, name, QString(), nullptr);
    e->setAccessibleName(accessibleName);
    // Appended after the info text, so the boxes stand in the order of the calls.
    m_playRow->addWidget(e);
    return e;
}

void PlayerWindow::setPlayRowColour(const QColor &colour)
{
    setBackColour(m_playButton, colour);
    setBackColour(m_repeatCheck, colour);
}

void PlayerWindow::setInfoText(const QString &text)
{
    m_infoText->setText(text);
}

void PlayerWindow::setStatusLine(const QString &text)
{
    m_statusLabel->setText(text);
}

void PlayerWindow::setDetailLine(const QString &text)
{
    m_detailLabel->setText(text);
}

void PlayerWindow::openOnUpload(const QString &window)
{
    // The name is captured by value, because the click comes long after this call has returned.
    onEvent(m_uploadButton, &QPushButton::clicked, this, m_ctx.dialogs, QStringLiteral("上传"),
            [this, window] { showWindow(window); });
}

void PlayerWindow::showList(const QString &connectionString, const QString &sql,
                            const QVariantList &params, const QString &titleField,
                            const QString &timeField)
{
    // Connection, query and grid columns are all set before refresh(), so the list is fetched with
    // the new settings and not with those of the list before.
    m_data->setConnectionString(connectionString);
    m_data->setRecordSource(sql, params);
    m_grid->setDataSource(m_data);
    m_grid->setDataField(0, titleField);
    // Without a time field the second column keeps the field it had.
    if (!timeField.isEmpty()) m_grid->setDataField(1, timeField);
    m_data->refresh();
    m_core->setTitleColumn(titleField);
    // Must follow refresh(), since the entry played last is looked for among the rows the model
    // now holds. The core does this for the first list only.
    m_core->listShown();
}

QString PlayerWindow::field(const char *column) const
{
    // The name is read as Latin-1, so a column with other characters cannot be asked for this way.
    return displayText(m_data->field(QString::fromLatin1(column)));
}

void PlayerWindow::showEntry(const char *idColumn, const char *titleColumn, const char *timeColumn,
                             const char *sizeColumn)
{
    // Each line is a step of its own: when the id or title cannot be read, the time and size are
    // still shown. The text is complete before the label is set, so a failed step leaves the old
    // line whole.
    step([&] {
        setStatusLine(QStringLiteral("播放中：【") + field(idColumn) + QStringLiteral("】 ") +
                      field(titleColumn));
    });
    step([&] {
        setDetailLine(QStringLiteral("    上传时间：") + field(timeColumn) +
                      QStringLiteral("   大小：") + field(sizeColumn));
    });
}

void PlayerWindow::setFeaturedCaption(int index, const QString &caption)
{
    // The index must be that of an existing button.
    setCaption(m_featuredButtons.at(index), caption);
}

void PlayerWindow::disableFeaturedFrom(int index)
{
    // With 20 buttons, an index of 18 turns off 18 and 19. The upload button is turned off
    // whatever the index, until chooseFeatured() enables it again.
    for (int i = index; i < featuredCount(); ++i) {
        m_featuredButtons[i]->setEnabled(false);
        setCaption(m_featuredButtons[i], QStringLiteral("敬请期待"));
    }
    m_uploadButton->setEnabled(false);
    setCaption(m_uploadButton, QStringLiteral("敬请期待"));
}

void PlayerWindow::chooseFeatured(int index, const QString &slot)
{
    // Every button loses its colour first, so only the chosen one ends up green.
    for (QPushButton *b : m_featuredButtons)
        setBackColour(b, QColor());
    setBackColour(m_featuredButtons.at(index), kGreen);

    setBackColour(m_uploadButton, kGreen);
    m_uploadButton->setEnabled(true);
    setCaption(m_uploadButton, QStringLiteral("视频》上传！"));

    // Id and title are set together so that both describe the same slot. They live in the
    // context's state and so outlast this window.
    m_ctx.state.uploadCategoryId = slot;
    // Uses the caption the button has now, so captions must be set before a choice. Caption A with
    // slot 12 gives "  [A] >> pid:12".
    m_ctx.state.uploadCategoryTitle = QStringLiteral("  [") + m_featuredButtons[index]->text() +
                                      QStringLiteral("] >> pid:") + slot;
}

// Explorer hands a web address to the user's default browser, so no browser has to be named here.
void PlayerWindow::openInBrowser(const QString &address)
{
    // Only the checked address reaches the browser, as one argument.
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + checkWebAddress(address).text(),
                        StyleMinimised);
}

void PlayerWindow::openTvIndexPage()
{
    // The server address is read at each call, so a change in the state takes effect the next time
    // the page is opened.
    openInBrowser(QStringLiteral("http://") + m_ctx.state.serverAddress +
                  QStringLiteral(":6818/tv_tessavane_com/index2.asp"));
}

void PlayerWindow::showWindow(const QString &name)
{
    m_ctx.windows.show(name);
}

} // namespace site
