#pragma once

#include <QByteArray>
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
    // atomically, so a failed or killed write never loses it. Throws Failure, writing nothing,
    // when a value is refused (see unsafeValueIndex) or the file cannot be written.
    void writeLine(const QStringList &values) const;

    // The fields of a file's bytes, as readFields gives them.
    static QStringList fieldsOf(const QByteArray &bytes);
    // The file's bytes for six values.
    static QByteArray lineFor(const QStringList &values);

    // The index of the first value that would not read back as written (it holds "|" or a line
    // break, cannot be written in the system's code page, or field 0 starts with a byte-order
    // mark), or -1.
    static int unsafeValueIndex(const QStringList &values);
    // Whether a value at that index would not read back as written.
    static bool isUnsafeValue(const QString &value, int index = 1);

private:
    QString m_path;
};

} // namespace site
