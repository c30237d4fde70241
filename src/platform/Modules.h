#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace site {

// Parts of the client that bring heavy libraries (the web engine, the media player) are modules
// loaded when first used, so that start-up never maps those libraries.

// The module's plugin object, which implements the interface `iid`; `kind` names the module in
// the messages ("网页模块"). Loaded once and never unloaded. Throws Failure when the module cannot
// be found or loaded.
QObject *loadModule(const QString &name, const QString &kind, const char *iid);

// Where modules are looked for: beside the program, in the installed library folder, then in the
// build tree. Tests point it elsewhere; an empty list restores these.
void setModuleFolders(const QStringList &folders);

} // namespace site
