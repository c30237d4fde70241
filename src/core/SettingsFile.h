#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace site {

// The settings file's six fields by name, in one index table. The file is positional: the two
// windows that write it put different boxes at the same place, and every reader goes by place.
// Each field is named for what start-up reads it into (field 2, which start-up skips, for what
// the settings window keeps there):
//
//   place  field          start-up reads into  first-run window   settings window
//   0      serverHost     serverAddress        服务器IP/域名      服务器IP/域名
//   1      mediaBaseUrl   mediaBaseUrl (*)     播放ip：端口 /url  已选的当前播放源
//   2      playSource     -                    微信EXE地址        播放源
//   3      homeUserId     homeUserId           QQ EXE地址         登录名
//   4      weChatCommand  weChatCommand        我的主页ID;        自建衡舟serverip
//   5      qqCommand      qqCommand            办公主页           kq_serve自建tvics
//   6      serverHost again, read by nobody
//   (*) until start-up reads the catalogue's media link
//
// The settings window reads fields 0 and 2 to 5 back into the boxes that write them, and field 2
// into its current play source as well.
template <typename T> struct SettingsFields
{
    T serverHost{};
    T mediaBaseUrl{};
    T playSource{};
    T homeUserId{};
    T weChatCommand{};
    T qqCommand{};

    static constexpr int kCount = 6;
    // Where each field stands in the line.
    static constexpr std::array<T SettingsFields::*, kCount> places()
    {
        return {&SettingsFields::serverHost,    &SettingsFields::mediaBaseUrl,
                &SettingsFields::playSource,    &SettingsFields::homeUserId,
                &SettingsFields::weChatCommand, &SettingsFields::qqCommand};
    }
    const T &at(int place) const { return this->*places().at(std::size_t(place)); }
    T &at(int place) { return this->*places().at(std::size_t(place)); }
};

// What a window writes.
using SettingsRecord = SettingsFields<QString>;
// What a reader finds: a field the file does not reach is missing. A file without "|" yields no
// field at all.
using SettingsReading = SettingsFields<std::optional<QString>>;

// The one-line settings file c:\servertemptv.txt: the six fields joined by "|", then field 0
// again, ended by CR LF.
class SettingsFile
{
public:
    static inline const QString kWindowsPath = QStringLiteral("c:\\servertemptv.txt");

    explicit SettingsFile(QString hostPath) : m_path(std::move(hostPath)) {}
    QString path() const { return m_path; }

    // A normal file (hidden entries and folders do not count).
    bool exists() const;
    // The fields by name. Throws Failure when the file cannot be read.
    SettingsReading read() const;
    // The writer: checks every value, then replaces the old file atomically, so a failed or
    // killed write never loses it. Throws Failure, writing nothing, when a value is refused (see
    // unsafeValueIndex) or the file cannot be written.
    void write(const SettingsRecord &record) const { writeLine(inPlaces(record)); }

    // The same by place: the fields in file order, or an empty list when the text holds no "|".
    QStringList readFields() const;
    // Six values for places 0 to 5, trimmed.
    void writeLine(const QStringList &values) const;

    // The fields of a file's bytes, as readFields gives them.
    static QStringList fieldsOf(const QByteArray &bytes);
    // The file's bytes for six values.
    static QByteArray lineFor(const QStringList &values);
    // A record's values in file order, and the fields read from a file by name.
    static QStringList inPlaces(const SettingsRecord &record);
    static SettingsReading named(const QStringList &fields);

    // The place of the first value that would not read back as written (it holds "|" or a line
    // break, cannot be written in the system's code page, or field 0 starts with a byte-order
    // mark), or -1.
    static int unsafeValueIndex(const QStringList &values);
    // Whether a value at that place would not read back as written.
    static bool isUnsafeValue(const QString &value, int index = 1);

private:
    QString m_path;
};

} // namespace site
