#include "app/Startup.h"

#include "app/Fonts.h"
#include "catalogue/ConnectionString.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/HostLookup.h"
#include "platform/MediaEngine.h"
#include "tunnel/FrpcIni.h"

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
    s.ConnectionString = catalogueConnectionString(s.ServerHost, ctx.databasePassword());
    ctx.catalogue.open(s.ConnectionString, ctx.backend());
    // A connection that says it is not open has failed, even when the driver raised nothing.
    if (!ctx.catalogue.isOpen())
        throw Failure(
            QStringLiteral("数据库连接没有打开（%1）。").arg(maskPassword(s.ConnectionString)));
    const SiteRows rows(ctx.catalogue);
    s.MediaBaseUrl = rows.mediaBaseUrl().toString();
    s.DataServerHost = rows.dataServerHost().toString();
    chooseInterfaceFont();
    QWidget *player = ctx.windows.show(QStringLiteral("music"));
    if (!player) throw Failure(QStringLiteral("播放窗口没有打开。"));
    new WarmAfterFirstPaint(player);
}

} // namespace

FirstWindow runMain(AppContext &ctx)
{
    if (!startSockets(ctx.dialogs)) return FirstWindow::None;
    // A standard user's save rewrites a file in place; one cut short gets its old bytes back.
    restoreInterruptedWrites({ctx.settingsFile().path(), ctx.drive.path(FrpcIni::kWindowsPath)});

    const SettingsFile file = ctx.settingsFile();
    if (!file.exists()) {
        chooseInterfaceFont();
        ctx.windows.show(QStringLiteral("csh"));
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
        s.ServerHost = field(0);
        s.MediaBaseUrl = field(1);
        s.HomeUserId = field(3);
        s.WeChatPath = field(4);
        s.QQPath = field(5);
    }

    const QString resolved = ctx.resolve(s.ServerHost);
    s.ServerHost = resolved.isEmpty() ? kUnresolvedHost : resolved;

    try {
        openCatalogue(ctx);
        return FirstWindow::TvPlayer;
    } catch (const std::exception &e) {
        ctx.dialogs.message(QString::fromUtf8(kDataConnectMessage) +
                                ctx.text(ConfigText::OperatorContact) + QStringLiteral("\n\n") +
                                describe(e),
                            QString::fromUtf8(kDataConnectTitle));
    }
    chooseInterfaceFont();
    ctx.windows.show(QStringLiteral("sys"));
    return FirstWindow::Settings;
}

} // namespace site
