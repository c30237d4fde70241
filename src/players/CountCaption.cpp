#include "players/CountCaption.h"

#include "core/AppContext.h"
#include "platform/Ui.h"

#include <QPushButton>

namespace site {

void countIntoCaption(AppContext &ctx, QPushButton *button, const QString &action,
                      const QString &sql, const QVariantList &params, const QString &prefix,
                      const QString &suffix)
{
    countIntoCaption(ctx, ctx.catalogueSource(), button, action, sql, params, prefix, suffix);
}

void countIntoCaption(AppContext &ctx, const ConnectionSource &source, QPushButton *button,
                      const QString &action, const QString &sql, const QVariantList &params,
                      const QString &prefix, const QString &suffix)
{
    ctx.counts.start(source, sql, params, button, ctx.dialogs, action,
                     [button, prefix, suffix](const QString &count) {
                         setCaption(button, prefix + count + suffix);
                     });
}

} // namespace site
