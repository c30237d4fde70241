#include "tunnel/FrpcIni.h"

#include "platform/Failure.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace site {

namespace {

const QString kServerAddrKey = QStringLiteral("server_addr =");
const QString kServerPortKey = QStringLiteral("server_port  =");
const QString kTokenKey = QStringLiteral("token =");
const QString kTypeLine = QStringLiteral("type = tcp");
const QString kLocalIpKey = QStringLiteral("local_ip  =");
const QString kLocalPortKey = QStringLiteral("local_port  =");
const QString kRemotePortKey = QStringLiteral("remote_port  =");
const QString kCrLf = QStringLiteral("\r\n");
const QChar kBar = QLatin1Char('|');

QString sectionHeader(int k)
{
    return QStringLiteral("[ssh%1]").arg(k);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isPortNumber(const QString &v)
{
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
    QStringEncoder encoder(QStringConverter::System);
    return encoder(text);
}

FrpcReadBack FrpcIni::parse(const QString &text)
{
    // Every non-empty line followed by "|".
    QString joined;
    for (const QString &line : nonEmptyLines(text))
        joined += line + kBar;

    joined.remove(kTypeLine + kBar);
    for (int k = 0; k < FrpcValues::kGroups * 3; k += 3)
        joined.remove(sectionHeader(k) + kBar);
    joined.remove(kLocalIpKey);
    joined.remove(kLocalPortKey);
    joined.remove(kRemotePortKey);

    FrpcReadBack back;
    if (!joined.contains(kBar)) return back;
    const QStringList pieces = joined.split(kBar);
    back.pieces = int(pieces.size());
    // Piece 0 is the "[common]" line; value i comes from piece i + 1.
    for (int i = 0; i < FrpcValues::kCount && i + 1 < pieces.size(); ++i)
        back.values[i] = pieces.at(i + 1);
    if (back.values[FrpcValues::kServerAddr])
        back.values[FrpcValues::kServerAddr]->remove(kServerAddrKey);
    if (back.values[FrpcValues::kServerPort])
        back.values[FrpcValues::kServerPort]->remove(kServerPortKey);
    if (back.values[FrpcValues::kToken]) back.values[FrpcValues::kToken]->remove(kTokenKey);
    return back;
}

FrpcRefusal FrpcIni::check(int index, const QString &value)
{
    const QString v = trimSpaces(value);
    // The reader joins lines with "|" and then deletes these texts wherever they stand.
    if (v.contains(kBar) || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) ||
        v.contains(kLocalIpKey) || v.contains(kLocalPortKey) || v.contains(kRemotePortKey))
        return FrpcRefusal::BreaksReading;
    const QString asRead = v + kBar;
    if (asRead.contains(kTypeLine + kBar)) return FrpcRefusal::BreaksReading;
    for (int k = 0; k < FrpcValues::kGroups * 3; k += 3) {
        if (asRead.contains(sectionHeader(k) + kBar)) return FrpcRefusal::BreaksReading;
    }
    if ((index == FrpcValues::kServerAddr && v.contains(kServerAddrKey)) ||
        (index == FrpcValues::kServerPort && v.contains(kServerPortKey)) ||
        (index == FrpcValues::kToken && v.contains(kTokenKey)))
        return FrpcRefusal::BreaksReading;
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
    QStringDecoder decoder(QStringConverter::System);
    return parse(decoder(file.readAll()));
}

void FrpcIni::write(const FrpcValues &values) const
{
    const int bad = refusedIndex(values);
    if (bad >= 0)
        throw Failure(
            QStringLiteral("第 %1 个值不能写入 %2，未保存。").arg(bad + 1).arg(shown(m_path)));

    const QByteArray bytes = encode(render(values));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    bool ok = file.open(QIODevice::WriteOnly);
#ifndef Q_OS_WIN
    // The token stands in the clear, as the tunnel client needs it: owner only.
    ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    ok = ok && file.write(bytes) == bytes.size();
    if (!ok || !file.commit())
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown(m_path), file.errorString()));
}

void FrpcIni::remove() const
{
    if (!exists()) return;
    QFile file(m_path);
    if (!file.remove())
        throw Failure(QStringLiteral("无法删除 %1：%2").arg(shown(m_path), file.errorString()));
}

} // namespace site
