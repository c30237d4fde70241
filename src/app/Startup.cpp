#include "app/Startup.h"

#include "app/Fonts.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/HostLookup.h"
#include "platform/MediaEngine.h"
#include "platform/Text.h"

#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace site {

namespace {

// Once the window has painted, and everything queued before is done, the media engine is
// warmed for the first title. Start-up never pays for it: nothing happens before that paint.
class WarmAfterFirstPaint : public QObject
{
public:
    explicit WarmAfterFirstPaint(QWidget *window) : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                warmMediaEngine();
                deleteLater();
            });
        }
        return false;
    }
};

void openCatalogue(AppContext &ctx)
{
    AppState &s = ctx.state;
    s.catalogueConnectionString =
        catalogueConnectionString(s.serverAddress, ctx.databasePassword());
    ctx.catalogue.open(s.catalogueConnectionString, ctx.backend());
    // A connection that says it is not open has failed, even when the driver raised nothing.
    if (!ctx.catalogue.isOpen())
        throw Failure(QStringLiteral("数据库连接没有打开（%1）。")
                          .arg(maskPassword(s.catalogueConnectionString)));
    const SiteRows rows(ctx.catalogue);
    s.mediaBaseUrl = rows.mediaBaseUrl().toString();
    s.dataServerHost = rows.dataServerHost().toString();
    chooseInterfaceFont();
    QWidget *player = ctx.windows.show(WindowName::TvPlayer);
    if (!player) throw Failure(QStringLiteral("播放窗口没有打开。"));
    new WarmAfterFirstPaint(player);
}

// Why the settings file gives start-up no server address: the field it lacks, or the host that
// does not resolve.
QString whyNoServer(const SettingsFile &file, const SettingsReading &fields)
{
    const QString path = QDir::toNativeSeparators(file.path());
    if (!fields.serverHost)
        return QStringLiteral("设置文件 %1 里没有“|”，读不出服务器IP/域名：这个文件应是一行用“|”"
                              "分开的 7 项，第一项是服务器IP/域名。")
            .arg(path);
    if (trimSpaces(*fields.serverHost).isEmpty())
        return QStringLiteral("设置文件 %1 的服务器IP/域名（第一项）是空的。").arg(path);
    return QStringLiteral("服务器IP/域名“%1”（设置文件 %2 的第一项）找不到地址。")
        .arg(*fields.serverHost, path);
}

} // namespace

FirstWindow runMain(AppContext &ctx)
{
    if (!startSockets(ctx.dialogs)) return FirstWindow::None;

    const SettingsFile file = ctx.settingsFile();
    if (!file.exists()) {
        chooseInterfaceFont();
        ctx.windows.show(WindowName::Initialisation);
        return FirstWindow::Initialisation;
    }

    AppState &s = ctx.state;
    SettingsReading fields;
    bool read = true;
    try {
        fields = file.read();
    } catch (const Failure &e) {
        // Go on as with a file that yields no field: the host then fails to connect below.
        ctx.dialogs.message(e.message());
        read = false;
    }
    // A file that yields no field leaves these as they are; a short one empties what it lacks.
    if (fields.serverHost) {
        s.serverAddress = *fields.serverHost;
        s.mediaBaseUrl = fields.mediaBaseUrl.value_or(QString());
        s.homeUserId = fields.homeUserId.value_or(QString());
        s.weChatCommand = fields.weChatCommand.value_or(QString());
        s.qqCommand = fields.qqCommand.value_or(QString());
    }

    const QString resolved = ctx.resolve(s.serverAddress);
    // Without an address the connection below fails naming the stand-in text as its server; the
    // message names the cause instead.
    const QString cause = resolved.isEmpty() && read ? whyNoServer(file, fields) : QString();
    s.serverAddress = resolved.isEmpty() ? kUnresolvedHost : resolved;

    try {
        openCatalogue(ctx);
        return FirstWindow::TvPlayer;
    } catch (const std::exception &e) {
        ctx.dialogs.message(QString::fromUtf8(kDataConnectMessage) +
                                ctx.text(ConfigText::OperatorContact) + QStringLiteral("\n\n") +
                                (cause.isEmpty() ? describe(e) : cause),
                            QString::fromUtf8(kDataConnectTitle));
    }
    chooseInterfaceFont();
    ctx.windows.show(WindowName::Settings);
    return FirstWindow::Settings;
}

} // namespace site
