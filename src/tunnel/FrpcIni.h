#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace site {

// The 21 values of the tunnel client's configuration: server address, port and token, then the
// six forwarding groups (local address, local port, remote port) of the boxes Text5(0..17).
struct FrpcValues
{
    static constexpr int kCount = 21;
    static constexpr int kServerAddr = 0;
    static constexpr int kServerPort = 1;
    static constexpr int kToken = 2;
    static constexpr int kFirstGroupValue = 3; // Text5(i) is value kFirstGroupValue + i
    static constexpr int kGroups = 6;

    std::array<QString, kCount> values;

    QString &operator[](int i) { return values.at(i); }
    const QString &operator[](int i) const { return values.at(i); }
    bool operator==(const FrpcValues &o) const { return values == o.values; }

    // Server port and every local and remote port.
    static bool isPortValue(int index);
};

// What a read gives back: a value for every box whose line the file has.
struct FrpcReadBack
{
    std::array<std::optional<QString>, FrpcValues::kCount> values;
    // The expected lines that were not found, as they would be written without their value
    // ("[ssh6] local_port  =", "token ="), in file order.
    QStringList missing;
    // Non-empty lines that are none of the expected ones, or repeat one.
    int unknownLines = 0;
    // Values found.
    int found() const;
    bool isComplete() const { return missing.isEmpty() && unknownLines == 0; }
};

// Why a value cannot be saved.
enum class FrpcRefusal { None, BreaksReading, NotWritable, BadPort };

// The file c:\frpc.ini: 34 CR LF lines in the system code page, read back positionally.
class FrpcIni
{
public:
    static inline const QString kWindowsPath = QStringLiteral("c:\\frpc.ini");

    explicit FrpcIni(QString hostPath) : m_path(std::move(hostPath)) {}
    QString path() const { return m_path; }

    bool exists() const;
    // Reads the file back. Throws Failure when it cannot be read.
    FrpcReadBack read() const;
    // Replaces the file atomically, readable by its owner only. Throws Failure, writing nothing,
    // when a value is refused or the file cannot be written.
    void write(const FrpcValues &values) const;
    // Deletes the file when it exists. Throws Failure when it cannot be deleted.
    void remove() const;

    // The file's text for these values (values trimmed of spaces).
    static QString render(const FrpcValues &values);
    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);
    // The read-back of a decoded file text; any of CR LF, LF and a lone CR ends a line. Each
    // value is found by its key on its own line within its section, so a missing or foreign
    // line shifts nothing.
    static FrpcReadBack parse(const QString &text);

    // Whether this value may be saved in that place; the value as it stands in the box.
    static FrpcRefusal check(int index, const QString &value);
    // The first value that may not be saved, or -1.
    static int refusedIndex(const FrpcValues &values);

private:
    QString m_path;
};

} // namespace site
