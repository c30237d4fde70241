/*
 * Runs counts through ctx.counts and passes the text of a good result to a callback, or reports
 * the failure under the action's name. Both countIntoCaption forms end in countThen, with a
 * callback that sets the button's caption.
 */
#include "players/CountCaption.h"

#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/Ui.h"

#include <QPushButton>

namespace site {

QFuture<CountOutcome> countThen(AppContext &ctx, const ConnectionSource &source, QObject *receiver,
                                const QString &action, const QString &sql,
                                const QVariantList &params,
                                std::function<void(const QString &count)> show)
{
    // The result arrives after this function has returned, so the callback holds copies of what it
    // needs. The dialogs are held by reference and must outlive the count.
    return ctx.counts.start(
        source, sql, params, receiver,
        [&dialogs = ctx.dialogs, action, show = std::move(show)](const CountOutcome &outcome) {
            if (!outcome.ok) {
                reportFailure(dialogs, action, outcome.text);
                return;
            }
            // show runs long after the caller's handler has ended, so it gets a guard of its own
            // under the same action.
            guarded(dialogs, action, [&] { show(outcome.text); });
        });
}

QFuture<CountOutcome> countIntoCaption(AppContext &ctx, QPushButton *button, const QString &action,
                                       const QString &sql, const QVariantList &params,
                                       const QString &prefix, const QString &suffix)
{
    return countIntoCaption(ctx, ctx.catalogueSource(), button, action, sql, params, prefix,
                            suffix);
}

QFuture<CountOutcome> countIntoCaption(AppContext &ctx, const ConnectionSource &source,
                                       QPushButton *button, const QString &action,
                                       const QString &sql, const QVariantList &params,
                                       const QString &prefix, const QString &suffix)
{
    // The button is also the receiver. That is what makes the raw pointer in the callback usable,
    // since no result is delivered once the receiver is gone.
    return countThen(ctx, source, button, action, sql, params,
                     [button, prefix, suffix](const QString &count) {
                         setCaption(button, prefix + count + suffix);
                     });
}

} // namespace site
