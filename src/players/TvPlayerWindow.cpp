#include "players/TvPlayerWindow.h"

#include "catalogue/Dialect.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/ProgramStarter.h"
#include "platform/Ui.h"
#include "players/AutoAdvance.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "players/MediaPlayer.h"
#include "startup/AppContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace site {

namespace {

// Runs one step of a play; a step that fails is skipped and the next one runs.
void step(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
    }
}

} // namespace

TvPlayerWindow::TvPlayerWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player,
                               QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx), m_player(std::move(player))
{
    if (!m_player) m_player = std::make_unique<QtMediaPlayer>();
    m_adodc1 = new DataControl(ctx.backend(), this);
    m_adodc1->setObjectName(QStringLiteral("Adodc1"));
    buildUi();
    m_advance = std::make_unique<AutoAdvance>(
        *m_adodc1, *m_player, [this] { return m_check1->isChecked(); },
        [this] { onCommand1Clicked(); });
    connectHandlers();
}

TvPlayerWindow::~TvPlayerWindow() = default;

void TvPlayerWindow::buildUi()
{
    setObjectName(QStringLiteral("music"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(twips(17325), twips(9075));

    m_dataGrid1 = new DataGrid(QStringLiteral("DataGrid1"),
                               {QStringLiteral("名称"), QStringLiteral("时间")}, this);
    m_command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("播放"));
    setBackColour(m_command1, kLightRed);
    m_check1 = makeCheckBox(this, QStringLiteral("Check1"), QStringLiteral("单曲循环"));
    setBackColour(m_check1, kLightRed);
    m_label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("等待播放。。。"));
    m_label2 = makeLabel(this, QStringLiteral("Label2"), QString());
    m_label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_text1 = makeTextBox(this, QStringLiteral("Text1"), QString(), nullptr);
    m_text1->setAccessibleName(QStringLiteral("serverip"));
    m_text2 = makeTextBox(this, QStringLiteral("Text2"), QString(), nullptr);
    m_text2->setAccessibleName(QStringLiteral("播放编号"));
    m_command5 = makeButton(this, QStringLiteral("Command5"), QStringLiteral("MP4"));
    m_command8 = makeButton(this, QStringLiteral("Command8"), QStringLiteral("下载"));
    m_command4 = makeButton(this, QStringLiteral("Command4"), QStringLiteral("web"));
    m_command2 =
        makeButton(this, QStringLiteral("Command2"), m_ctx.text(QStringLiteral("SiteName")));
    m_command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("mp3"));
    m_command9 = makeButton(this, QStringLiteral("Command9"), QStringLiteral("tv2"));
    m_command10 = makeButton(this, QStringLiteral("Command10"), QStringLiteral("设置"));
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);

    for (int i = 0; i < kFeaturedButtons; ++i) {
        m_command7[i] =
            makeButton(this, QStringLiteral("Command7(%1)").arg(i), QStringLiteral("Command7"));
        m_command7[i]->setMinimumWidth(twips(1800));
    }

    // The featured column at the right edge: the frame "精选" with Command6 and most buttons,
    // the rest below it in the same column.
    m_frame1 = new QGroupBox(QStringLiteral("精选"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_command6 = makeButton(m_frame1, QStringLiteral("Command6"), QStringLiteral("Command6"));
    auto *frameLayout = new QVBoxLayout(m_frame1);
    frameLayout->addWidget(m_command6);
    frameLayout->addWidget(m_command7[0]);
    for (int i = 2; i <= 11; ++i)
        frameLayout->addWidget(m_command7[i]);
    auto *featured = new QVBoxLayout;
    featured->addWidget(m_frame1);
    featured->addWidget(m_command7[1]);
    for (int i = 12; i <= 16; ++i)
        featured->addWidget(m_command7[i]);
    featured->addStretch(1);

    QWidget *playerWidget = m_player->widget();
    auto *left = new QVBoxLayout;
    if (playerWidget) {
        playerWidget->setParent(this);
        playerWidget->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
        left->addWidget(playerWidget, 1);
    }
    left->addWidget(m_label1);
    left->addWidget(m_label2);
    auto *playRow = new QHBoxLayout;
    playRow->addWidget(m_command1);
    playRow->addWidget(m_check1);
    playRow->addStretch(1);
    playRow->addWidget(m_text1);
    playRow->addWidget(m_text2);
    left->addLayout(playRow);

    auto *middle = new QVBoxLayout;
    middle->addWidget(m_dataGrid1, 1);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_command5);
    listRow->addWidget(m_command2);
    listRow->addWidget(m_command3);
    listRow->addWidget(m_command9);
    listRow->addWidget(m_command10);
    middle->addLayout(listRow);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(middle, 2);
    top->addLayout(featured);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_command4);
    bottom->addWidget(m_command8);
    bottom->addWidget(m_command7[17]);
    bottom->addWidget(m_command7[18]);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(bottom);

    m_dataGrid1->setDataSource(m_adodc1);
}

void TvPlayerWindow::connectHandlers()
{
    Dialogs &d = m_ctx.dialogs;
    onEvent(m_command1, &QPushButton::clicked, this, d, QStringLiteral("播放"),
            [this] { onCommand1Clicked(); });
    onEvent(m_command8, &QPushButton::clicked, this, d, QStringLiteral("下载"),
            [this] { onCommand8Clicked(); });
    onEvent(m_command4, &QPushButton::clicked, this, d, QStringLiteral("web"),
            [this] { onCommand4Clicked(); });
    onEvent(m_command5, &QPushButton::clicked, this, d, QStringLiteral("MP4"),
            [this] { onCommand5Clicked(); });
    for (int i = 0; i < kFeaturedButtons; ++i) {
        onEvent(m_command7[i], &QPushButton::clicked, this, d, QStringLiteral("精选目录"),
                [this, i] { onCommand7Clicked(i); });
    }
    onEvent(m_command2, &QPushButton::clicked, this, d, m_command2->text(),
            [this] { showWindow(QStringLiteral("tessavane")); });
    onEvent(m_command3, &QPushButton::clicked, this, d, QStringLiteral("mp3"),
            [this] { showWindow(QStringLiteral("mp3")); });
    onEvent(m_command9, &QPushButton::clicked, this, d, QStringLiteral("tv2"),
            [this] { showWindow(QStringLiteral("musickqserver_data_Data")); });
    onEvent(m_command10, &QPushButton::clicked, this, d, QStringLiteral("设置"),
            [this] { showWindow(QStringLiteral("sys")); });
    onEvent(m_command6, &QPushButton::clicked, this, d, QStringLiteral("上传"),
            [this] { showWindow(QStringLiteral("sc")); });
    connect(m_timer1, &QTimer::timeout, this, [this] {
        // A failure's message box must not pile up under the next ticks.
        if (m_inTick) return;
        m_inTick = true;
        guarded(m_ctx.dialogs, QStringLiteral("自动播放"), [this] { onTimer1(); });
        m_inTick = false;
    });
}

void TvPlayerWindow::showWindow(const QString &name)
{
    m_ctx.windows.show(name);
}

QString TvPlayerWindow::tvIp() const
{
    return displayText(
        m_ctx.catalogue.scalar(QStringLiteral("select title from Performance where ptype='tvip'")));
}

QString TvPlayerWindow::tvServerPattern() const
{
    return QStringLiteral("%") + tvIp() + QStringLiteral("%");
}

void TvPlayerWindow::showList(const QString &sql, const QVariantList &params)
{
    // M1: the data control gets its connection string and record source, the grid is bound
    // (名称 = title, 时间 = UpdateTime) and the control refreshed.
    m_adodc1->setConnectionString(m_ctx.state.ConnectionString);
    m_adodc1->setRecordSource(sql, params);
    m_dataGrid1->setDataSource(m_adodc1);
    m_dataGrid1->setDataField(0, QStringLiteral("title"));
    m_dataGrid1->setDataField(1, QStringLiteral("UpdateTime"));
    m_adodc1->refresh();
}

void TvPlayerWindow::load()
{
    m_dataGrid1->setColumnWidthTwips(1, 1600);

    const QVariant count = m_ctx.catalogue.scalar(
        QStringLiteral("select count(id)  from Performance where ptype='tvip'"));
    if (count.toInt() == 0) {
        // Without a settings row the TV server is taken to be the site's own server.
        m_ctx.catalogue.exec(
            QStringLiteral("insert into Performance (title, ptype) values (?, 'tvip')"),
            {m_ctx.state.ServerHost});
    }

    m_text1->setText(QStringLiteral("serverip:") + m_ctx.state.ServerHost);

    const Dialect dialect = m_ctx.catalogue.dialect();
    showList(
        selectTop(dialect, 30,
                  QStringLiteral("* from article where (DefaultPic like '%mp4%' or DefaultPic like "
                                 "'%mp3%' or DefaultPic like '%mov%') and server_ip like ? "
                                 "order by UpdateTime desc")),
        {tvServerPattern()});

    fillFeaturedButtons();

    m_command6->setEnabled(false);
    setCaption(m_command6, QStringLiteral("敬请期待"));

    updateCountCaption();

    m_ctx.state.SiteHost = m_ctx.state.ServerHost;
    setWindowTitle(m_ctx.text(QStringLiteral("TvBanner")) + QStringLiteral(" tvIP:[") + tvIp() +
                   QStringLiteral("]  域名ip：") + m_ctx.state.ServerHost);
    m_timer1->start();
}

void TvPlayerWindow::onCommand1Clicked()
{
    if (m_adodc1->eof()) return;
    DataControl &rs = *m_adodc1;
    const auto text = [&rs](const char *column) {
        return displayText(rs.field(QString::fromLatin1(column)));
    };
    step([&] {
        m_player->setUrl(text("server_ip") + QStringLiteral("/tv_iis_tessavane_com/") +
                         text("DefaultPic"));
    });
    step([&] {
        m_label1->setText(QStringLiteral("播放中：【") + text("articleid") + QStringLiteral("】 ") +
                          text("title"));
    });
    step([&] {
        m_label2->setText(QStringLiteral("    上传时间：") + text("UpdateTime") +
                          QStringLiteral("   大小：") + text("authorname"));
    });
    step([&] { m_text2->setText(text("articleid")); });
    step([&] { setWindowTitle(m_player->url()); });
}

void TvPlayerWindow::onTimer1()
{
    m_advance->tick();
}

void TvPlayerWindow::onCommand8Clicked()
{
    if (m_adodc1->eof()) return;
    const QString address = displayText(m_adodc1->field(QStringLiteral("server_ip"))) +
                            QStringLiteral("/tv_iis_tessavane_com/") +
                            displayText(m_adodc1->field(QStringLiteral("DefaultPic")));
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + address, StyleMinimised);
}

void TvPlayerWindow::onCommand4Clicked()
{
    m_ctx.starter.start(QStringLiteral("explorer.exe ") + QStringLiteral("http://") +
                            m_ctx.state.ServerHost +
                            QStringLiteral(":6818/tv_tessavane_com/index2.asp"),
                        StyleMinimised);
}

} // namespace site
