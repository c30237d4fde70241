#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace site {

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
    static QStringList textKeys();
    static QString defaultText(const QString &key);

    // Whether the text falls back to its default when it is configured empty.
    static bool isRequiredText(const QString &key);

    // The configured text, or its default (also for an empty one that may not be empty).
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &value) { m_texts.insert(key, value); }

private:
    // The [texts] section, each value the whole text after "=".
    static QHash<QString, QString> readTexts(const QString &iniPath);

    QHash<QString, QString> m_texts;
};

} // namespace site
