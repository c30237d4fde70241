#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace site {

// The client's own configuration: which catalogue backend to use and the configured texts.
// An INI file:
//   [catalogue]  backend=odbc|embedded, folder=DIR (the embedded catalogue)
//   [texts]      SiteName=..., TvBanner=..., one key per configured text
struct ClientConfig
{
    enum class Backend { Odbc, Embedded };

    Backend backend = Backend::Odbc;
    QString catalogueFolder;

    // Reads the file; a missing file gives the defaults. Throws Failure on a bad backend value.
    static ClientConfig load(const QString &iniPath);
    static QStringList textKeys();
    static QString defaultText(const QString &key);

    // The configured text, or its default.
    QString text(const QString &key) const;
    void setText(const QString &key, const QString &value) { m_texts.insert(key, value); }

private:
    QHash<QString, QString> m_texts;
};

} // namespace site
