#include "app/Startup.h"

#include "app/Fonts.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/HostLookup.h"
#include "platform/MediaEngine.h"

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

void startupFailed(AppContext &ctx, const QString &why)
{
    ctx.dialogs.message(QString::fromUtf8(kDataConnectMessage) +
                            ctx.text(ConfigText::OperatorContact) + QStringLiteral("\n\n") + why,
                        QString::fromUtf8(kDataConnectTitle));
    chooseInterfaceFont();
    ctx.windows.show(WindowName::Settings);
}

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
    // The TV player's Load goes on once its first list is in; a failure then is start-up's too.
    QWidget *player = ctx.windows.show(WindowName::TvPlayer,
                                       [&ctx](const QString &why) { startupFailed(ctx, why); });
    if (!player) throw Failure(QStringLiteral("播放窗口没有打开。"));
    new WarmAfterFirstPaint(player);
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
    QStringList fields;
    try {
        fields = file.readFields();
    } catch (const Failure &e) {
        // Go on as with a file that yields no field: the host then fails to connect below.
        ctx.dialogs.message(e.message());
    }
    if (!fields.isEmpty()) {
        const auto field = [&fields](int i) {
            return i < fields.size() ? fields.at(i) : QString();
        };
        s.serverAddress = field(0);
        s.mediaBaseUrl = field(1);
        s.homeUserId = field(3);
        s.weChatCommand = field(4);
        s.qqCommand = field(5);
    }

    const QString resolved = ctx.resolve(s.serverAddress);
    s.serverAddress = resolved.isEmpty() ? kUnresolvedHost : resolved;

    try {
        openCatalogue(ctx);
        return FirstWindow::TvPlayer;
    } catch (const std::exception &e) {
        startupFailed(ctx, describe(e));
    }
    return FirstWindow::Settings;
}

} // namespace site
