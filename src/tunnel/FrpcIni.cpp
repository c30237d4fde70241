/*
 * Turns the tunnel settings into the text of the configuration file and back. Writing goes from
 * refusedIndex through render and encode to replaceFile; reading goes from decode to parse, which
 * finds each value by its key within the current section. Both directions use the same key and
 * header constants, so a changed spelling alters what is written and what is recognised together.
 */
#include "tunnel/FrpcIni.h"

#include "platform/AtomicFile.h"
#include "platform/Failure.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace site {

namespace {

// Keys match character by character, spaces included: "server_port =" with one space is not
// recognised. The value follows the equals sign directly.
const QString kServerAddrKey = QStringLiteral("server_addr =");
const QString kServerPortKey = QStringLiteral("server_port  =");
const QString kTokenKey = QStringLiteral("token =");
const QString kTypeLine = QStringLiteral("type = tcp");
const QString kLocalIpKey = QStringLiteral("local_ip  =");
const QString kLocalPortKey = QStringLiteral("local_port  =");
const QString kRemotePortKey = QStringLiteral("remote_port  =");
const QString kCrLf = QStringLiteral("\r\n");

// "[ssh0]" to "[ssh15]", made once: the reader compares every line with them.
const QString &sectionHeader(int k)
{
    static const std::array<QString, FrpcValues::kGroups> headers = [] {
        std::array<QString, FrpcValues::kGroups> h;
        for (int g = 0; g < FrpcValues::kGroups; ++g)
            h[g] = QStringLiteral("[ssh%1]").arg(g * 3);
        return h;
    }();
    // k is an offset into the 18 group values, so 6, 7 and 8 all give "[ssh6]".
    return headers.at(k / 3);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isPortNumber(const QString &v)
{
    // At most five digits, so toUInt cannot overflow. Leading zeros pass: "00080" counts as 80,
    // while "0" and "65536" fail the range below.
    if (v.isEmpty() || v.size() > 5) return false;
    for (const QChar c : v) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    const uint n = v.toUInt();
    return n >= 1 && n <= 65535;
}

} // namespace

bool FrpcValues::isPortValue(int index)
{
    if (index == kServerPort) return true;
    return index >= kFirstGroupValue && (index - kFirstGroupValue) % 3 != 0;
}

QString FrpcIni::render(const FrpcValues &values)
{
    // Trims as check does, so the text that was checked is the text that is written.
    auto v = [&values](int i) { return trimSpaces(values[i]); };
    QString text = QStringLiteral("[common]") + kCrLf;
    text += kServerAddrKey + v(FrpcValues::kServerAddr) + kCrLf;
    text += kServerPortKey + v(FrpcValues::kServerPort) + kCrLf;
    text += kTokenKey + v(FrpcValues::kToken) + kCrLf;
    for (int k = 0; k < FrpcValues::kGroups * 3; k += 3) {
        const int first = FrpcValues::kFirstGroupValue + k;
        text += sectionHeader(k) + kCrLf;
        text += kTypeLine + kCrLf;
        text += kLocalIpKey + v(first) + kCrLf;
        text += kLocalPortKey + v(first + 1) + kCrLf;
        text += kRemotePortKey + v(first + 2) + kCrLf;
    }
    return text;
}

QByteArray FrpcIni::encode(const QString &text)
{
    // Must use the same code page as decode, since check sends a value through both and compares.
    QStringEncoder encoder(QStringConverter::System);
    return encoder(text);
}

QString FrpcIni::decode(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::System);
    return decoder(bytes);
}

int FrpcReadBack::found() const
{
    // A key with nothing after it counts as found, with an empty value.
    int n = 0;
    for (const auto &v : values)
        n += v.has_value();
    return n;
}

namespace {

// Where a line stands: before any header, in [common], or in group g (0 to 5).
constexpr int kCommon = -1;

struct KeyedLine
{
    int value = -1; // index into FrpcValues, -1 when the line holds no key of its section
    QString text;
};

// The key of its section that a line holds first, and its value with the keys removed.
KeyedLine keyedLine(const QString &line, int section)
{
    static const QString commonKeys[3] = {kServerAddrKey, kServerPortKey, kTokenKey};
    static const QString groupKeys[3] = {kLocalIpKey, kLocalPortKey, kRemotePortKey};
    const QString *keys = section == kCommon ? commonKeys : groupKeys;
    KeyedLine k;
    qsizetype first = -1;
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = line.indexOf(keys[i]);
        // The leftmost key decides, so a key text further right does not change which value the
        // line sets. In group 1, "local_port  =907" gives index 3 + 1 * 3 + 1 = 7 and the text
        // "907".
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            k.value = section == kCommon ? i : FrpcValues::kFirstGroupValue + section * 3 + i;
        }
    }
    if (k.value < 0) return k;
    // As the file has always been read: the group keys go wherever they stand, then the line's
    // own key.
    k.text = line;
    for (const QString &key : groupKeys)
        k.text.remove(key);
    // In a group the loop above has already removed the line's own key.
    if (section == kCommon) k.text.remove(commonKeys[k.value]);
    return k;
}

QString expectedLine(int value)
{
    static const QString keys[6] = {kServerAddrKey, kServerPortKey, kTokenKey,
                                    kLocalIpKey,    kLocalPortKey,  kRemotePortKey};
    // Value 10 has offset 7: 7 / 3 * 3 = 6 gives "[ssh6]", and 7 % 3 = 1 picks the local port key.
    if (value < FrpcValues::kFirstGroupValue) return keys[value];
    const int i = value - FrpcValues::kFirstGroupValue;
    return sectionHeader(i / 3 * 3) + QLatin1Char(' ') + keys[3 + i % 3];
}

} // namespace

FrpcReadBack FrpcIni::parse(const QString &text)
{
    FrpcReadBack back;
    bool commonHeader = false;
    std::array<bool, FrpcValues::kGroups> header{}, typeLine{};
    int section = kCommon;
    for (const QString &line : nonEmptyLines(text)) {
        if (line == QLatin1String("[common]")) {
            // A second [common], or one after a group, counts as unknown but still switches the
            // section, so the keys below it are read as common ones.
            back.unknownLines += commonHeader || section != kCommon;
            commonHeader = true;
            section = kCommon;
            continue;
        }
        bool isHeader = false;
        for (int g = 0; g < FrpcValues::kGroups && !isHeader; ++g) {
            if (line != sectionHeader(g * 3)) continue;
            isHeader = true;
            // A repeated header is counted, yet its group is entered again: values still absent
            // can be filled.
            back.unknownLines += header[g];
            header[g] = true;
            section = g;
        }
        if (isHeader) continue;
        // A type line in [common], or a second one in a group, falls through, holds no key and is
        // counted as unknown.
        if (line == kTypeLine && section != kCommon && !typeLine[section]) {
            typeLine[section] = true;
            continue;
        }
        const KeyedLine k = keyedLine(line, section);
        // The first line for a value wins; a repeat is counted and dropped.
        if (k.value < 0 || back.values[k.value]) {
            ++back.unknownLines;
            continue;
        }
        back.values[k.value] = k.text;
    }

    if (!commonHeader) back.missing << QStringLiteral("[common]");
    for (int i = 0; i < FrpcValues::kFirstGroupValue; ++i) {
        if (!back.values[i]) back.missing << expectedLine(i);
    }
    // If just "[ssh3]" is gone from a complete file, its four lines are read as repeats in group
    // 0: five lines are listed as missing and four counted as unknown.
    for (int g = 0; g < FrpcValues::kGroups; ++g) {
        if (!header[g]) back.missing << sectionHeader(g * 3);
        if (!typeLine[g]) back.missing << sectionHeader(g * 3) + QLatin1Char(' ') + kTypeLine;
        for (int i = 0; i < 3; ++i) {
            const int v = FrpcValues::kFirstGroupValue + g * 3 + i;
            if (!back.values[v]) back.missing << expectedLine(v);
        }
    }
    return back;
}

FrpcRefusal FrpcIni::check(int index, const QString &value)
{
    const QString v = trimSpaces(value);
    // A line break would end the line early; a key text would be taken for the line's key.
    if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) || v.contains(kLocalIpKey) ||
        v.contains(kLocalPortKey) || v.contains(kRemotePortKey))
        return FrpcRefusal::BreaksReading;
    // A key of [common] matters only in its own value, because keyedLine removes that key
    // throughout the line and leaves the other common keys alone.
    if ((index == FrpcValues::kServerAddr && v.contains(kServerAddrKey)) ||
        (index == FrpcValues::kServerPort && v.contains(kServerPortKey)) ||
        (index == FrpcValues::kToken && v.contains(kTokenKey)))
        return FrpcRefusal::BreaksReading;
    // A lone surrogate or a character the code page lacks would be written as another one.
    if (decode(encode(v)) != v) return FrpcRefusal::NotWritable;
    // An empty port is accepted and written as a key without a value.
    if (FrpcValues::isPortValue(index) && !v.isEmpty() && !isPortNumber(v))
        return FrpcRefusal::BadPort;
    return FrpcRefusal::None;
}

int FrpcIni::refusedIndex(const FrpcValues &values)
{
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        if (check(i, values[i]) != FrpcRefusal::None) return i;
    }
    return -1;
}

bool FrpcIni::exists() const
{
    return QFileInfo(m_path).isFile();
}

FrpcReadBack FrpcIni::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取 %1：%2").arg(shown(m_path), file.errorString()));
    return parse(decode(file.readAll()));
}

void FrpcIni::write(const FrpcValues &values) const
{
    // Checked before the file is touched, so a refused value leaves the old file as it was. The
    // message counts from 1: index 0 is value 1.
    const int bad = refusedIndex(values);
    if (bad >= 0)
        throw Failure(
            QStringLiteral("第 %1 个值不能写入 %2，未保存。").arg(bad + 1).arg(shown(m_path)));
    // Owner-only, also while it is being written: the token stands in the clear, as the tunnel
    // client needs it.
    replaceFile(m_path, encode(render(values)));
}

void FrpcIni::remove() const
{
    if (!exists()) return;
    QFile file(m_path);
    if (!file.remove())
        throw Failure(QStringLiteral("无法删除 %1：%2").arg(shown(m_path), file.errorString()));
}

} // namespace site
