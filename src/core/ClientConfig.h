#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace site {

// The configured texts; each is read from the key of its own name in [texts].
enum class ConfigText {
    ProgramTitle,
    SiteName,
    SecondSiteName,
    OperatorContact,
    TvBanner,
    RegistrationNotice,
    MusicModeBanner,
    ServerDataBanner,
    V318Banner,
    Av2Banner,
    LauncherBanner,
    VideoTag,
    AvTag,
    DefaultTunnelServer,
    TunnelTokenPlaceholder,
    DefaultServerHost,
    ShutdownTime,
};

// The client's own configuration: which catalogue backend to use and the configured texts.
// An INI file:
//   [catalogue]  backend=odbc|embedded, folder=DIR (the embedded catalogue)
//   [texts]      SiteName=..., TvBanner=..., one key per configured text; each value is the
//                whole text after "=" (commas and semicolons included), blanks around it
//                dropped unless it stands in double quotes
struct ClientConfig
{
    enum class Backend { Odbc, Embedded };

    Backend backend = Backend::Odbc;
    QString catalogueFolder;

    // Reads the file; a missing file gives the defaults. Throws Failure on a bad backend value.
    static ClientConfig load(const QString &iniPath);
    // Every configured text, in the order of the defaults table.
    static QList<ConfigText> texts();
    // The text's key in [texts].
    static QString keyOf(ConfigText text);
    static std::optional<ConfigText> textNamed(const QString &key);
    static QString defaultText(ConfigText text);

    // Whether the text falls back to its default when it is configured empty.
    static bool isRequiredText(ConfigText text);

    // The configured text, or its default (also for an empty one that may not be empty).
    QString text(ConfigText text) const;
    void setText(ConfigText text, const QString &value) { m_texts.insert(keyOf(text), value); }

private:
    // The [texts] section, each value the whole text after "=".
    static QHash<QString, QString> readTexts(const QString &iniPath);

    QHash<QString, QString> m_texts;
};

} // namespace site
