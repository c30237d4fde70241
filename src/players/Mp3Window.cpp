/*
 * Joins a song list read from a database, a media player and a PlayerCore into one window. The
 * constructor makes the core, then the widgets, then attaches some of them to the core; load sets
 * the connection and upload address, lists the songs and starts the timer. Searching and returning
 * to all songs both swap the data control's record source and refresh it. For a row, playAddress
 * remembers the address it built, and showPlayedRow compares that with the player's before it
 * touches the labels. Local songs go through the same player, and the upload page gets its browser
 * when its tab is first shown.
 */
#include "players/Mp3Window.h"

#include "catalogue/ConnectionString.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/PageHost.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "platform/WebAddress.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "players/LocalPlayList.h"
#include "players/MediaIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace site {

namespace {

// Serves as the combo entry, as the text its handler compares with and as the event's caption, so
// the entry and the comparison cannot drift apart.
const QString kAllSongs = QStringLiteral("全部歌曲");

} // namespace

Mp3Window::Mp3Window(AppContext &ctx, std::unique_ptr<MediaPlayer> player, QWidget *parent)
    : SiteWindow(parent), m_ctx(ctx)
{
    setObjectName(WindowName::MyMusic);
    setWindowTitle(QStringLiteral("我的音乐"));
    // The player starts at volume 50 unless the volume of the last run is remembered.
    m_core = std::make_unique<PlayerCore>(ctx, *this, *this, std::move(player));
    // The player was moved into the core, so from here on the window reaches it, the data control
    // and the timer through pointers got from the core.
    m_player = &m_core->player();
    m_data = &m_core->dataControl();
    m_data->setCaption(QStringLiteral("Adodc1"));
    m_timer = m_core->timer();
    m_core->setTitleColumn(QStringLiteral("title"));
    // Needs m_player and m_data from above, and makes the button, check box, grid and label that
    // attach is given next. Neither step can move ahead of the one before it.
    buildUi();
    // Dead entries are told in the upload-time line, the song's second line.
    m_core->attach(m_playButton, m_repeatCheck, m_grid, m_uploadTime);

    Dialogs &d = ctx.dialogs;
    // The button and the Return key in the search box run the same handler under the same caption.
    onEvent(m_searchButton, &QPushButton::clicked, this, d, QStringLiteral("search!"),
            [this] { onSearch(); });
    onEvent(m_searchText, &QLineEdit::returnPressed, this, d, QStringLiteral("search!"),
            [this] { onSearch(); });
    onEvent(m_pauseButton, &QPushButton::clicked, this, d, QStringLiteral("暂停"),
            [this] { onPauseClicked(); });
    onEvent(m_settingsAction, &QAction::triggered, this, d, QStringLiteral("设置"),
            [this] { onSettingsClicked(); });
    // Only "全部歌曲" does something: it lists every song again.
    onEvent(m_playList, &QComboBox::activated, this, d, kAllSongs, [this] {
        // activated is sent even when the chosen entry is already the current one. After a search
        // the combo still stands on this entry, and choosing it again brings the full list back.
        if (m_playList->currentText() == kAllSongs) onAllSongsChosen();
    });
    // Connected after buildUi has added the tabs, so the change signal that the first addTab
    // causes does not reach onTabShown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        guarded(m_ctx.dialogs, QStringLiteral("上传MP3"), [&] { onTabShown(index); });
    });
    // The local list puts its file into the shared player itself. What is left to do here is to
    // show the name and tell the core that the song did not come from the grid.
    connect(m_local, &LocalPlayList::playing, this, [this](const QString &name) {
        m_songName->setText(name);
        m_core->playedOutsideList(name);
    });
}

// The core goes first, while the form it saves from is still there.
Mp3Window::~Mp3Window() = default;

void Mp3Window::buildUi()
{
    // These hints replace the default set, and none of them asks for a maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The first button is the window's emblem and does nothing.
    QAction *emblem =
        m_toolbar->addAction(mediaIcon(MediaIcon::Volume), QStringLiteral("我的音乐"));
    emblem->setEnabled(false);
    m_settingsAction = m_toolbar->addAction(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("设置"));
    m_settingsAction->setToolTip(QStringLiteral("打开系统设置"));
    // The button Qt adds when the bar runs out of room speaks too.
    if (auto *more = m_toolbar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("更多"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildSongsTab(), QStringLiteral("所有歌曲"));
    // The page starts with an empty layout, which onTabShown fills with the browser. It is
    // recognised by its index, kUploadTab, so the order of the addTab calls matters.
    m_uploadPage = new QWidget(m_tabs);
    m_uploadLayout = new QVBoxLayout(m_uploadPage);
    m_uploadLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_uploadPage, QStringLiteral("上传MP3"));
    m_local = new LocalPlayList(*m_player, m_ctx.dialogs, m_tabs);
    m_tabs->addTab(m_local, QStringLiteral("本地歌曲"));

    auto *listFrame = new QGroupBox(QStringLiteral("网络歌曲列表"), this);
    listFrame->setObjectName(QStringLiteral("Frame1"));
    auto *listLayout = new QVBoxLayout(listFrame);
    listLayout->addWidget(m_tabs);

    auto *left = new QVBoxLayout;
    if (QWidget *playerWidget = m_player->widget()) {
        // The widget becomes a child of this window although its player was handed to the core.
        // The core has to be destroyed while the window's children still exist, or the widget
        // would be deleted from two sides.
        playerWidget->setParent(this);
        playerWidget->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
        left->addWidget(playerWidget, 1);
    } else {
        // A player without a widget leaves its space to a stretch, which keeps the song
        // information at the bottom of the column.
        left->addStretch(1);
    }
    left->addWidget(buildSongInfo());

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(listFrame, 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 0, 6, 6);
    root->addWidget(m_toolbar);
    root->addLayout(body, 1);
}

QWidget *Mp3Window::buildSongsTab()
{
    auto *page = new QWidget(this);
    m_searchText = makeTextBox(page, QStringLiteral("Text1"), QString(), nullptr);
    m_searchText->setAccessibleName(QStringLiteral("歌曲名称搜索"));
    m_searchButton = makeButton(page, QStringLiteral("Command11"), QStringLiteral("search!"));
    m_grid = new DataGrid(QStringLiteral("DataGrid1"), {QStringLiteral("名称")}, page);
    m_grid->setDataSource(m_data);
    // Column 0 shows the title field, so each record source given to m_data has to select title,
    // as both queries below do.
    m_grid->setDataField(0, QStringLiteral("title"));
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *search = new QHBoxLayout;
    search->addWidget(m_searchText, 1);
    search->addWidget(m_searchButton);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);
    return page;
}

QWidget *Mp3Window::buildSongInfo()
{
    auto *frame = new QGroupBox(QStringLiteral("歌曲信息"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    m_songName = makeLabel(frame, QStringLiteral("Label4"), QString());
    m_uploadTime = makeLabel(frame, QStringLiteral("Label7"), QStringLiteral("上传时间："));
    QLabel *listLabel = makeLabel(frame, QStringLiteral("Label8"), QStringLiteral("播放操作："));
    m_playList = new QComboBox(frame);
    m_playList->setObjectName(QStringLiteral("do1"));
    m_playList->setAccessibleName(listLabel->text());
    listLabel->setBuddy(m_playList);
    m_secondList = new QComboBox(frame);
    m_secondList->setObjectName(QStringLiteral("do2"));
    // A label can have only one buddy, the first combo, so the second one gets its accessible name
    // directly.
    m_secondList->setAccessibleName(listLabel->text());
    m_repeatCheck = makeCheckBox(frame, QStringLiteral("Check1"), QStringLiteral("单曲循环"));
    m_playButton = makeButton(frame, QStringLiteral("Command7"), QStringLiteral("播放"));
    m_pauseButton = makeButton(frame, QStringLiteral("Command8"), QStringLiteral("暂停"));

    auto *grid = new QGridLayout(frame);
    grid->addWidget(makeLabel(frame, QStringLiteral("Label3"), QStringLiteral("歌曲名称：")), 0, 0);
    grid->addWidget(m_songName, 0, 1, 1, 3);
    grid->addWidget(m_uploadTime, 1, 0, 1, 4);
    grid->addWidget(makeLabel(frame, QStringLiteral("Label6"), QStringLiteral("上传人：")), 2, 0, 1,
                    4);
    grid->addWidget(listLabel, 3, 0);
    grid->addWidget(m_playList, 3, 1);
    grid->addWidget(m_secondList, 3, 2);
    grid->addWidget(m_repeatCheck, 4, 0);
    grid->addWidget(m_playButton, 4, 1);
    grid->addWidget(m_pauseButton, 4, 2);
    // The fourth column holds no control of its own and takes up the spare width, so the combos
    // and buttons stay together on the left.
    grid->setColumnStretch(3, 1);
    return frame;
}

QString Mp3Window::musicSiteAddress() const
{
    // Looked up through a new SiteRows at each call rather than kept. The lookup can fail, and
    // playAddress is arranged for that.
    return displayText(SiteRows(m_ctx.catalogue).musicSiteAddress());
}

void Mp3Window::load()
{
    // Has to be set before showAllSongs, which hands it to the data control.
    m_connectionString =
        myMusicConnectionString(m_ctx.state.serverAddress, m_ctx.databasePassword());
    const QString site = musicSiteAddress();
    // The page is loaded when its tab is first shown: until then the browser engine stays out
    // of the process.
    m_uploadAddress = site + QStringLiteral("/cloud_tessavane_com/savepth_ptye_pid_flashptype.asp"
                                            "?pid=tessavane_com|yccloudiis_mp3_tessavane_com|6818");
    showAllSongs();
    // Twips are 1440 to the inch: at 96 dots per inch, the 300 used for the position come to 20
    // pixels.
    resize(twips(11688), twips(8300));
    move(twips(300), twips(300));
    // Emptied first, so that another load does not double the entries.
    m_playList->clear();
    m_secondList->clear();
    m_playList->addItem(kAllSongs);
    m_playList->addItem(QStringLiteral("我自己上传的"));
    // Setting the text from code does not send activated, so the songs are not queried a second
    // time here.
    m_playList->setCurrentText(kAllSongs);
    setWindowTitle(site);
    // Started last, when the song list and the addresses are in place.
    m_timer->start();
}

void Mp3Window::showAllSongs()
{
    // The connection string is given here and not in onSearch, which relies on this having run
    // first.
    m_data->setConnectionString(m_connectionString);
    m_data->setRecordSource(QStringLiteral(
        " select * from  cloud_tessavane_com  where  ptype='yccloudiis_mp3_tessavane_com'     "
        "order by addtime desc"));
    m_data->refresh();
}

void Mp3Window::onSearch()
{
    // Blanks alone count as empty: the message is shown and the present list stays.
    const QString text = m_searchText->text().trimmed();
    if (text.isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("no data!"));
        return;
    }
    // The text travels as a value beside the SQL, so a quote in it does not end the statement.
    // "love" becomes "%love%" and matches anywhere in a title; a typed % or _ keeps its LIKE
    // meaning. The three columns are the ones used later: title by the grid and the song label,
    // pics by playAddress, addtime by showPlayedRow.
    m_data->setRecordSource(QStringLiteral("select title, pics, addtime from cloud_tessavane_com "
                                           "where title like ? order by addtime desc"),
                            {QStringLiteral("%") + text + QStringLiteral("%")});
    m_data->refresh();
}

void Mp3Window::onAllSongsChosen()
{
    showAllSongs();
}

QString Mp3Window::playAddress() const
{
    // Emptied before the lookups: if one of them throws, the address of an earlier row does not
    // linger, and showPlayedRow sees the empty string and returns. With a site S and a pics value
    // of a/b.mp3 the result is S/a/b.mp3.
    m_rowAddress.clear();
    m_rowAddress = musicSiteAddress() + QStringLiteral("/") +
                   displayText(m_data->field(QStringLiteral("pics")));
    return m_rowAddress;
}

void Mp3Window::showPlayedRow()
{
    // The labels tell of the song in the player: when the row's address could not be had (the
    // catalogue locked or the music link gone), the player keeps its song and the labels too.
    if (m_rowAddress.isEmpty() || m_player->url() != m_rowAddress) return;
    const auto field = [this](const QString &name) { return displayText(m_data->field(name)); };
    PlayerCore::step([&] { m_songName->setText(field(QStringLiteral("title"))); });
    PlayerCore::step([&] {
        // Search rows carry no upload time: their added time stands in, rather than the time
        // of the song played before.
        const QSqlRecord columns = m_data->model()->record();
        // indexOf gives -1 for a column the query did not select. A search selects title, pics and
        // addtime, so it ends up with addtime.
        const QString time = columns.indexOf(QStringLiteral("updatetime")) >= 0
                                 ? QStringLiteral("updatetime")
                                 : QStringLiteral("addtime");
        m_uploadTime->setText(field(time));
    });
    // The check at the top has shown that the player already holds this row's address, so play is
    // enough and the address is not set again.
    PlayerCore::step([&] { m_player->play(); });
}

void Mp3Window::onPauseClicked()
{
    m_player->pause();
}

void Mp3Window::onSettingsClicked()
{
    // Asked before show, because afterwards the window would be found in either case.
    const bool wasOpen = m_ctx.windows.find(WindowName::Settings) != nullptr;
    SiteWindow *settings = m_ctx.windows.show(WindowName::Settings);
    // A settings window that was already open keeps the modality it has.
    if (!settings || wasOpen) return;
    // Opened from here it is a dialog: the other windows wait until it is closed.
    settings->hide();
    // Qt applies a changed modality only when a window is shown anew, hence the hide before and
    // the show after.
    settings->setWindowModality(Qt::ApplicationModal);
    settings->show();
}

void Mp3Window::onTabShown(int index)
{
    // Does nothing for the other tabs, once the browser exists, or before load has set the
    // address.
    if (index != kUploadTab || m_browser || m_uploadAddress.isEmpty()) return;
    // Checked before the browser is made: if the check throws, m_browser stays unset and the next
    // visit to the tab tries again.
    const QString address = checkWebAddress(m_uploadAddress).text();
    m_browser = createPageBrowser(m_uploadPage, m_ctx.dialogs);
    m_uploadLayout->addWidget(m_browser->widget());
    m_browser->navigate(address);
}

} // namespace site
