/*
 * Supplies the client's settings from an INI file on top of built-in texts. Loading starts from a
 * default-made object and overwrites only what the file gives, so an absent file is a normal
 * start, while an unreadable one or an unknown backend throws. Configured texts go into a hash,
 * and a lookup falls back to the built-in table only when the hash lacks the key.
 */
#include "startup/ClientConfig.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace site {

namespace {

struct TextDefault
{
    const char *key;
    const char *value;
};

// Defaults for every configured text; the INI file's [texts] section overrides them.
const TextDefault kDefaults[] = {
    {"ProgramTitle", "tessavane 云客户端"},
    {"SiteName", "www.tessavane.com"},
    {"SecondSiteName", "tessavane.cn"},
    {"OperatorContact", "QQ: 800000000"},
    {"TvBanner", "tessavane 云电视  技术支持：tessavane 工作室"},
    {"RegistrationNotice", "网站备案信息见官网"},
    {"MusicModeBanner", "tessavane 音乐【正在播放MP3...】"},
    {"ServerDataBanner", "tessavane 服务器数据 服务器公网 域名：   ip："},
    {"V318Banner", "v318 视频 服务器公网 域名：zozorirudu"},
    {"Av2Banner", "av2 视频 服务器公网 域名："},
    {"LauncherBanner", "frp 客户端  联系：QQ 800000000"},
    {"VideoTag", "veidos_tessavane"},
    {"AvTag", "av_tessavane"},
    {"DefaultTunnelServer", "127.0.0.1"},
    {"TunnelTokenPlaceholder", "12345678"},
    {"DefaultServerHost", "cloud.tessavane.com"},
};

} // namespace

QStringList ClientConfig::textKeys()
{
    QStringList keys;
    for (const TextDefault &d : kDefaults)
        keys << QString::fromLatin1(d.key);
    return keys;
}

QString ClientConfig::defaultText(const QString &key)
{
    for (const TextDefault &d : kDefaults) {
        // Keys match exactly, case included; an unknown key ends in an empty string, not an error.
        if (key == QLatin1String(d.key)) return QString::fromUtf8(d.value);
    }
    return {};
}

QString ClientConfig::text(const QString &key) const
{
    // Presence of the key decides, not its content: a text configured as empty stays empty and
    // hides the default.
    const auto it = m_texts.constFind(key);
    return it != m_texts.constEnd() ? *it : defaultText(key);
}

ClientConfig ClientConfig::load(const QString &iniPath)
{
    ClientConfig config;
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return config;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Failure(QStringLiteral("无法读取配置文件 %1。").arg(iniPath));

    // An absent key means odbc, and " Embedded " is reduced to "embedded" before the comparison. A
    // key that is present but empty does not get the default and is rejected below.
    const QString backend = ini.value(QStringLiteral("catalogue/backend"), QStringLiteral("odbc"))
                                .toString()
                                .trimmed()
                                .toLower();
    if (backend == QLatin1String("embedded"))
        config.backend = Backend::Embedded;
    else if (backend != QLatin1String("odbc"))
        throw Failure(
            QStringLiteral("配置文件 %1：catalogue/backend 只能是 odbc 或 embedded，而不是“%2”。")
                .arg(iniPath, backend));
    QString folder = ini.value(QStringLiteral("catalogue/folder")).toString();
    // A relative folder is resolved against the INI file's own folder, not the working directory:
    // with /etc/site/a.ini, "cat" becomes /etc/site/cat. An empty value stays empty, since joining
    // it would yield the INI file's folder.
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = QFileInfo(iniPath).absoluteDir().filePath(folder);
    config.catalogueFolder = folder;

    ini.beginGroup(QStringLiteral("texts"));
    for (const QString &key : ini.childKeys())
        config.m_texts.insert(key, ini.value(key).toString());
    ini.endGroup();
    return config;
}

} // namespace site
