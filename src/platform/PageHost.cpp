/*
 * Makes a page's browser and answers what the page asks of the desktop: script boxes, downloads
 * and files to upload. createPageBrowser() installs the three handlers, which put the questions to
 * Dialogs. An accepted download gets a DownloadRow in the window's DownloadBar, and the progress
 * callback given to save() keeps that row up to date. The handlers hold the window through a
 * QPointer but Dialogs by plain reference, so Dialogs must live for as long as the handlers can be
 * called.
 */
#include "platform/PageHost.h"

#include "platform/Dialogs.h"
#include "platform/Ui.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>

namespace site {

namespace {

// A page's suggested name as a plain file name: no folder, no leading dots.
QString plainName(const QString &suggested)
{
    // Backslashes become slashes first, so a Windows path is cut as well: "..\a\.profile" becomes
    // "../a/.profile", then ".profile", then "profile". A name of dots alone, or one ending in a
    // slash, ends up empty and becomes "download".
    QString name = suggested;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("download") : name;
}

QString sizeText(qint64 bytes)
{
    // Counts in steps of 1024 with the usual suffixes: 1536 bytes reads as 1.5 kB in an English
    // locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString faultText(const PageDownload::Progress &p)
{
    // The detail is added in brackets for File and stands alone for None and Other; Network and
    // Server show fixed words.
    switch (p.fault) {
    case PageDownload::Fault::Network:
        return QStringLiteral("网络中断，或服务器没有发完文件");
    case PageDownload::Fault::Server:
        return QStringLiteral("服务器拒绝了下载或出错");
    case PageDownload::Fault::File:
        return QStringLiteral("文件不能写入") +
               (p.detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(p.detail));
    case PageDownload::Fault::None:
    case PageDownload::Fault::Other:
        break;
    }
    return p.detail.isEmpty() ? QStringLiteral("原因不明") : p.detail;
}

// One download in the bar: what it is doing, its progress and a button to stop it.
class DownloadRow : public QWidget
{
public:
    DownloadRow(QWidget *parent, std::shared_ptr<PageDownload> download, const QString &name,
                const QString &path)
        : QWidget(parent), m_download(std::move(download)), m_name(name), m_path(path)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_text = makeLabel(this, QStringLiteral("downloadText"), QString());
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(QStringLiteral("downloadProgress"));
        m_progress->setAccessibleName(QStringLiteral("下载进度"));
        m_progress->setTextVisible(true);
        m_cancelButton = makeButton(this, QStringLiteral("downloadCancel"), QStringLiteral("取消"));
        layout->addWidget(m_text, 1);
        layout->addWidget(m_progress);
        layout->addWidget(m_cancelButton);
        connect(m_cancelButton, &QPushButton::clicked, this, [this] {
            // The row is not changed here; it waits for the Cancelled state to be reported.
            if (m_download) m_download->cancel();
        });
        showProgress(PageDownload::Progress{});
    }
    ~DownloadRow() override
    {
        // Nobody is left to see it: a download still running stops.
        if (running()) m_download->cancel();
    }

    // True from the moment the row is made, even before save() is called, until an end state is
    // shown.
    bool running() const { return m_download && !m_ended; }

    void showProgress(const PageDownload::Progress &p)
    {
        switch (p.state) {
        case PageDownload::State::Running:
            m_text->setText(QStringLiteral("正在下载“%1”：%2").arg(m_name, sizeText(p.received)) +
                            (p.total > 0 ? QStringLiteral(" / ") + sizeText(p.total) : QString()));
            if (p.total > 0) {
                // Thousandths rather than bytes, because the bar takes an int and a file can be
                // larger than that: 1,500,000 of 4,000,000 bytes gives 375. The bounds cover a
                // server that sends more than it announced.
                m_progress->setRange(0, 1000);
                m_progress->setValue(
                    int(qBound(qint64(0), p.received * 1000 / p.total, qint64(1000))));
            } else {
                // The total is unknown: a range of 0 to 0 makes the bar show activity without a
                // percentage.
                m_progress->setRange(0, 0);
            }
            return;
        case PageDownload::State::Saved:
            m_text->setText(QStringLiteral("已保存“%1”。").arg(QDir::toNativeSeparators(m_path)));
            // Set again because a download of unknown size left the range at 0 to 0.
            m_progress->setRange(0, 1000);
            m_progress->setValue(1000);
            break;
        case PageDownload::State::Cancelled:
            m_text->setText(QStringLiteral("已取消下载“%1”，没有保存文件。").arg(m_name));
            m_progress->hide();
            break;
        case PageDownload::State::Failed:
            m_text->setText(
                QStringLiteral("下载“%1”失败：%2。没有保存文件。").arg(m_name, faultText(p)));
            m_progress->hide();
            break;
        }
        // Reached by the three end states only, as Running returns above; from here on the
        // destructor no longer cancels.
        m_ended = true;
        m_cancelButton->hide();
    }

private:
    std::shared_ptr<PageDownload> m_download;
    QString m_name;
    QString m_path;
    QLabel *m_text = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_ended = false;
};

// The downloads of a window, at its foot over the page; hidden until the first one, closed by
// the user.
class DownloadBar : public QWidget
{
public:
    static DownloadBar *of(QWidget *window)
    {
        // The object name is the key of this lookup, so it must match the one set in the
        // constructor, or each download would get a bar of its own.
        auto *bar = window->findChild<DownloadBar *>(QStringLiteral("downloadBar"),
                                                     Qt::FindDirectChildrenOnly);
        return bar ? bar : new DownloadBar(window);
    }

    DownloadRow *add(std::shared_ptr<PageDownload> download, const QString &name,
                     const QString &path)
    {
        auto *row = new DownloadRow(this, std::move(download), name, path);
        row->setObjectName(QStringLiteral("download%1").arg(++m_count));
        m_rows->addWidget(row);
        place();
        show();
        raise();
        return row;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // place() sets the bar's geometry by hand, so it has to be repeated whenever the window
        // changes size. The event is passed on, and the window still handles it.
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return QWidget::eventFilter(watched, event);
    }

private:
    explicit DownloadBar(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("downloadBar"));
        setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(this);
        m_rows = new QVBoxLayout;
        layout->addLayout(m_rows, 1);
        QPushButton *close =
            makeButton(this, QStringLiteral("downloadClose"), QStringLiteral("关闭"));
        layout->addWidget(close, 0, Qt::AlignTop);
        // Closing the bar clears the downloads that have ended; running ones stay.
        connect(close, &QPushButton::clicked, this, [this] {
            for (DownloadRow *row : findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly)) {
                if (!row->running()) delete row;
            }
            if (findChildren<DownloadRow *>(Qt::FindDirectChildrenOnly).isEmpty())
                hide();
            else
                place();
        });
        window->installEventFilter(this);
        hide();
    }

    void place()
    {
        QWidget *window = parentWidget();
        // In a window of 800 by 600 a hint of 60 puts the bar at y 540; a hint of 700 is cut to
        // 600, which keeps y at 0.
        const int height = qMin(sizeHint().height(), window->height());
        setGeometry(0, window->height() - height, window->width(), height);
    }

    QVBoxLayout *m_rows = nullptr;
    int m_count = 0;
};

// Asks for the path before touching the bar, so a refused download leaves no row. The window is
// tested after the answer, since it can be closed while the box is open.
void onDownload(const QPointer<QWidget> &window, Dialogs &dialogs,
                const std::shared_ptr<PageDownload> &download)
{
    const QString name = plainName(download->suggestedName());
    const std::optional<QString> path =
        dialogs.saveFile(QStringLiteral("保存下载的文件"), QDir(downloadFolder()).filePath(name));
    // Not saved without the user's answer: the engine drops it.
    if (!path || !window) return;
    QPointer<DownloadRow> row = DownloadBar::of(window)->add(download, name, *path);
    // The row exists before save() starts, so even an immediate report has a place to go. Reports
    // that come after the row is deleted are dropped through the QPointer.
    download->save(*path, [row](const PageDownload::Progress &p) {
        if (row) row->showProgress(p);
    });
}

// Shared by all windows for the life of the process; empty until the first choice of files.
QString g_uploadFolder;

std::optional<QStringList> onFileChoice(Dialogs &dialogs, const FileChoice &choice)
{
    if (g_uploadFolder.isEmpty()) {
        g_uploadFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(g_uploadFolder).isDir()) g_uploadFolder = QDir::homePath();
    }
    const std::optional<QStringList> files =
        dialogs.openFiles(QStringLiteral("选择要上传的文件"), g_uploadFolder, choice);
    // The next box opens where the user went.
    if (files && !files->isEmpty()) g_uploadFolder = QFileInfo(files->first()).absolutePath();
    return files;
}

} // namespace

// writableLocation() may name a folder that does not exist, hence the check and the fall back to
// the home folder.
QString downloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

std::unique_ptr<BrowserControl> createPageBrowser(QWidget *parent, Dialogs &dialogs)
{
    std::unique_ptr<BrowserControl> browser = createBrowserControl(parent);
    // Taken once: parent should already be in its final window, as the bar and the box titles stay
    // with this one.
    QPointer<QWidget> window = parent->window();
    browser->setScriptBoxHandler([window, &dialogs](const ScriptBox &box) {
        return dialogs.scriptBox(box, window ? window->windowTitle() : QString());
    });
    browser->setDownloadHandler([window, &dialogs](const std::shared_ptr<PageDownload> &download) {
        onDownload(window, dialogs, download);
    });
    browser->setFileChoiceHandler([&dialogs](const FileChoice &choice) {
        // A cancelled box reaches the page as an empty list.
        return onFileChoice(dialogs, choice).value_or(QStringList());
    });
    return browser;
}

} // namespace site
