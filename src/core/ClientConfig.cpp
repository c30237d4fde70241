#include "core/ClientConfig.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace site {

namespace {

struct TextDefault
{
    const char *key;
    const char *value;
    // An empty text would break what uses it (an empty banner is part of every caption, an empty
    // tag marks every row, an empty host names nothing): it falls back to the default.
    bool required = false;
};

// Defaults for every configured text; the INI file's [texts] section overrides them.
const TextDefault kDefaults[] = {
    {"ProgramTitle", "tessavane 云客户端", true},
    {"SiteName", "www.tessavane.com", true},
    {"SecondSiteName", "tessavane.cn"},
    {"OperatorContact", "QQ: 800000000"},
    {"TvBanner", "tessavane 云电视  技术支持：tessavane 工作室"},
    {"RegistrationNotice", "网站备案信息见官网"},
    {"MusicModeBanner", "tessavane 音乐【正在播放MP3...】", true},
    {"ServerDataBanner", "tessavane 服务器数据 服务器公网 域名：   ip："},
    {"V318Banner", "v318 视频 服务器公网 域名：zozorirudu"},
    {"Av2Banner", "av2 视频 服务器公网 域名："},
    {"LauncherBanner", "frp 客户端  联系：QQ 800000000"},
    {"VideoTag", "veidos_tessavane", true},
    {"AvTag", "av_tessavane", true},
    {"DefaultTunnelServer", "127.0.0.1"},
    {"TunnelTokenPlaceholder", "12345678"},
    {"DefaultServerHost", "cloud.tessavane.com", true},
};

} // namespace

QStringList ClientConfig::textKeys()
{
    QStringList keys;
    for (const TextDefault &d : kDefaults)
        keys << QString::fromLatin1(d.key);
    return keys;
}

namespace {

const TextDefault *findDefault(const QString &key)
{
    for (const TextDefault &d : kDefaults) {
        if (key == QLatin1String(d.key)) return &d;
    }
    return nullptr;
}

} // namespace

QString ClientConfig::defaultText(const QString &key)
{
    const TextDefault *d = findDefault(key);
    return d ? QString::fromUtf8(d->value) : QString();
}

bool ClientConfig::isRequiredText(const QString &key)
{
    const TextDefault *d = findDefault(key);
    return d && d->required;
}

QString ClientConfig::text(const QString &key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd()) return defaultText(key);
    if (isRequiredText(key) && it->trimmed().isEmpty()) return defaultText(key);
    return *it;
}

QHash<QString, QString> ClientConfig::readTexts(const QString &iniPath)
{
    // QSettings would read "a, b" as a list of two and its text as empty, and it drops what
    // follows a ";": a text is the whole line after "=", as it stands.
    QHash<QString, QString> texts;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return texts;
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);
    bool inTexts = false;
    for (QString line : content.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inTexts = trimmed == QLatin1String("[texts]");
            continue;
        }
        if (!inTexts || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // A whole value in double quotes keeps its outer blanks.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (!key.isEmpty()) texts.insert(key, value);
    }
    return texts;
}

ClientConfig ClientConfig::load(const QString &iniPath)
{
    ClientConfig config;
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return config;
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Failure(QStringLiteral("无法读取配置文件 %1。").arg(iniPath));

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
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = QFileInfo(iniPath).absoluteDir().filePath(folder);
    config.catalogueFolder = folder;

    config.m_texts = readTexts(iniPath);
    return config;
}

} // namespace site
