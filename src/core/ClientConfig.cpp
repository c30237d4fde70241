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
    ConfigText text;
    const char *key;
    const char *value;
    // An empty text would break what uses it (an empty banner is part of every caption, an empty
    // tag marks every row, an empty host names nothing): it falls back to the default.
    bool required = false;
};

// Defaults for every configured text, in the enum's order; the INI file's [texts] section
// overrides them.
constexpr TextDefault kDefaults[] = {
    {ConfigText::ProgramTitle, "ProgramTitle", "tessavane 云客户端", true},
    {ConfigText::SiteName, "SiteName", "www.tessavane.com", true},
    {ConfigText::SecondSiteName, "SecondSiteName", "tessavane.cn"},
    {ConfigText::OperatorContact, "OperatorContact", "QQ: 800000000"},
    {ConfigText::TvBanner, "TvBanner", "tessavane 云电视  技术支持：tessavane 工作室"},
    {ConfigText::RegistrationNotice, "RegistrationNotice", "网站备案信息见官网"},
    {ConfigText::MusicModeBanner, "MusicModeBanner", "tessavane 音乐【正在播放MP3...】", true},
    {ConfigText::ServerDataBanner, "ServerDataBanner",
     "tessavane 服务器数据 服务器公网 域名：   ip："},
    {ConfigText::V318Banner, "V318Banner", "v318 视频 服务器公网 域名：zozorirudu"},
    {ConfigText::Av2Banner, "Av2Banner", "av2 视频 服务器公网 域名："},
    {ConfigText::LauncherBanner, "LauncherBanner", "frp 客户端  联系：QQ 800000000"},
    {ConfigText::VideoTag, "VideoTag", "veidos_tessavane", true},
    {ConfigText::AvTag, "AvTag", "av_tessavane", true},
    {ConfigText::DefaultTunnelServer, "DefaultTunnelServer", "127.0.0.1"},
    {ConfigText::TunnelTokenPlaceholder, "TunnelTokenPlaceholder", "12345678"},
    {ConfigText::DefaultServerHost, "DefaultServerHost", "cloud.tessavane.com", true},
    // Empty: the hub never shuts the machine down on its own.
    {ConfigText::ShutdownTime, "ShutdownTime", ""},
};

constexpr bool inEnumOrder()
{
    int i = 0;
    for (const TextDefault &d : kDefaults) {
        if (int(d.text) != i++) return false;
    }
    return i == int(ConfigText::ShutdownTime) + 1;
}
static_assert(inEnumOrder(), "one default per configured text, in the enum's order");

const TextDefault &defaultOf(ConfigText text)
{
    return kDefaults[int(text)];
}

} // namespace

QList<ConfigText> ClientConfig::texts()
{
    QList<ConfigText> all;
    for (const TextDefault &d : kDefaults)
        all << d.text;
    return all;
}

QString ClientConfig::keyOf(ConfigText text)
{
    return QString::fromLatin1(defaultOf(text).key);
}

std::optional<ConfigText> ClientConfig::textNamed(const QString &key)
{
    for (const TextDefault &d : kDefaults) {
        if (key == QLatin1String(d.key)) return d.text;
    }
    return std::nullopt;
}

QString ClientConfig::defaultText(ConfigText text)
{
    return QString::fromUtf8(defaultOf(text).value);
}

bool ClientConfig::isRequiredText(ConfigText text)
{
    return defaultOf(text).required;
}

QString ClientConfig::text(ConfigText text) const
{
    const auto it = m_texts.constFind(keyOf(text));
    if (it == m_texts.constEnd()) return defaultText(text);
    if (isRequiredText(text) && it->trimmed().isEmpty()) return defaultText(text);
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
