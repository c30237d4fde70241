#pragma once

#include "catalogue/BackgroundCount.h"

#include <QFuture>
#include <QString>
#include <QVariantList>
#include <functional>

class QObject;
class QPushButton;

namespace site {

class AppContext;

// Counts off the user-interface thread and gives show the count's text when it is in, unless
// the receiver is gone or a newer count for it came. A count that fails is said in a box as the
// failure of the handler `action`. The future tells when the count has started and ended.
QFuture<CountOutcome> countThen(AppContext &ctx, const ConnectionSource &source, QObject *receiver,
                                const QString &action, const QString &sql,
                                const QVariantList &params,
                                std::function<void(const QString &count)> show);

// Counts on the catalogue and, when the count is ready, gives the button the caption prefix +
// count + suffix. The button keeps its caption until then; a button gone by then is left alone.
// A newer count for the same button replaces one still running.
QFuture<CountOutcome> countIntoCaption(AppContext &ctx, QPushButton *button, const QString &action,
                                       const QString &sql, const QVariantList &params,
                                       const QString &prefix, const QString &suffix);
// The same on another database than the catalogue.
QFuture<CountOutcome> countIntoCaption(AppContext &ctx, const ConnectionSource &source,
                                       QPushButton *button, const QString &action,
                                       const QString &sql, const QVariantList &params,
                                       const QString &prefix, const QString &suffix);

} // namespace site
