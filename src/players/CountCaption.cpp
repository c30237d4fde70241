#include "players/CountCaption.h"

#include "platform/Ui.h"
#include "core/AppContext.h"

#include <QPushButton>

namespace site {

void countIntoCaption(AppContext &ctx, QPushButton *button, const QString &action,
                      const QString &sql, const QVariantList &params, const QString &prefix,
                      const QString &suffix)
{
    ctx.counts.start(ctx.catalogueSource(), sql, params, button, ctx.dialogs, action,
                     [button, prefix, suffix](const QString &count) {
                         setCaption(button, prefix + count + suffix);
                     });
}

} // namespace site
