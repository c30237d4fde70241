#pragma once

#include <QString>
#include <QStringList>

namespace site {

// The one-line settings file c:\servertemptv.txt: seven fields joined by "|", field 6 a copy of
// field 0. Everything about it is positional.
class SettingsFile
{
public:
    static inline const QString kWindowsPath = QStringLiteral("c:\\servertemptv.txt");

    explicit SettingsFile(QString hostPath) : m_path(std::move(hostPath)) {}
    QString path() const { return m_path; }

    // SettingsFileExists: a normal file (hidden entries and folders do not count).
    bool exists() const;
    // ReadSettingsFields: the fields in file order, or an empty list when the text holds no "|".
    // Throws Failure when the file cannot be read.
    QStringList readFields() const;
    // WriteSettingsLine: six values for fields 0 to 5, trimmed. The old file is replaced
    // atomically, so a failed write never loses it. Throws Failure, writing nothing, when a value
    // holds "|" or a line break, or the file cannot be written.
    void writeLine(const QStringList &values) const;

    // The index of the first value that would shift or split the fields, or -1.
    static int unsafeValueIndex(const QStringList &values);
    static bool isUnsafeValue(const QString &value);

private:
    QString m_path;
};

} // namespace site
