/*
 * Finds plugin files by a part of their name and keeps one QPluginLoader for each module found.
 * loadModule() asks g_loaders first and searches the folders only on a miss, so a later change of
 * folders does not move a module already found. The interface is checked on every call, also for a
 * module loaded before.
 */
#include "platform/Modules.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPluginLoader>

namespace site {

namespace {

QStringList g_folders;
QHash<QString, QPluginLoader *> g_loaders;

QStringList moduleFolders()
{
    if (!g_folders.isEmpty()) return g_folders;
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList folders = {dir, dir + QStringLiteral("/../lib/siteclient/modules")};
#ifdef SITECLIENT_MODULE_BUILD_DIR
    folders << QStringLiteral(SITECLIENT_MODULE_BUILD_DIR);
#endif
    return folders;
}

QString findModule(const QString &name)
{
    for (const QString &folder : moduleFolders()) {
        const QDir d(folder);
        const QStringList found =
            d.entryList({QStringLiteral("*") + name + QStringLiteral(".*")}, QDir::Files);
        for (const QString &file : found) {
            // isLibrary() goes by the suffix, which drops other files the wildcard lets in, such
            // as a .txt beside the module.
            if (QLibrary::isLibrary(file)) return d.absoluteFilePath(file);
        }
    }
    return {};
}

} // namespace

QObject *loadModule(const QString &name, const QString &kind, const char *iid)
{
    QPluginLoader *loader = g_loaders.value(name);
    if (!loader) {
        const QString path = findModule(name);
        if (path.isEmpty())
            throw Failure(
                QStringLiteral("找不到%1 %2（应在程序所在的文件夹里）。").arg(kind, name));
        loader = new QPluginLoader(path, QCoreApplication::instance());
        // Kept even when the load below fails, so a later call tries the same file without a new
        // search.
        g_loaders.insert(name, loader);
    }
    QObject *instance = loader->instance();
    if (!instance || !instance->qt_metacast(iid))
        throw Failure(QStringLiteral("%1 %2 无法加载：%3")
                          .arg(kind, loader->fileName(), loader->errorString()));
    return instance;
}

void setModuleFolders(const QStringList &folders)
{
    g_folders = folders;
}

} // namespace site
