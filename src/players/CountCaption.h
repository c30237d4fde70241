#pragma once

#include <QString>
#include <QVariantList>

class QPushButton;

namespace site {

class AppContext;
struct ConnectionSource;

// Counts on the catalogue off the user-interface thread and, when the count is ready, gives the
// button the caption prefix + count + suffix. The button keeps its caption until then; a button
// gone by then is left alone, and a failing count is reported through the failure guard as
// `action`. A newer count for the same button replaces one still running.
void countIntoCaption(AppContext &ctx, QPushButton *button, const QString &action,
                      const QString &sql, const QVariantList &params, const QString &prefix,
                      const QString &suffix);
// The same on another database than the catalogue.
void countIntoCaption(AppContext &ctx, const ConnectionSource &source, QPushButton *button,
                      const QString &action, const QString &sql, const QVariantList &params,
                      const QString &prefix, const QString &suffix);

} // namespace site
