// The tunnel file's read-back and round trip. The first byte chooses what the rest is:
// odd - a file's bytes: reading never fails, every value is either found or named missing, and
// what was read, written again, reads back complete and unchanged;
// even - 21 values in UTF-16: the same round trip, and for one input in four (bits 1 and 2 set)
// a save through the real file, which is slow beside the rest.

#include "FuzzSupport.h"
#include "platform/Failure.h"
#include "platform/Text.h"
#include "tunnel/FrpcIni.h"

using site::FrpcIni;
using site::FrpcRefusal;
using site::FrpcValues;

namespace {

void roundTrip(const FrpcValues &values, bool throughTheFile)
{
    bool readable = true;
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        const FrpcRefusal r = FrpcIni::check(i, values[i]);
        readable = readable && (r == FrpcRefusal::None || r == FrpcRefusal::BadPort);
    }
    if (!readable) return;
    const site::FrpcReadBack back =
        FrpcIni::parse(FrpcIni::decode(FrpcIni::encode(FrpcIni::render(values))));
    if (!back.isComplete()) fuzz::finding("a written file reads back incomplete");
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        if (*back.values[i] != site::trimSpaces(values[i]))
            fuzz::finding("a value reads back changed", *back.values[i]);
    }
    if (!throughTheFile || FrpcIni::refusedIndex(values) >= 0) return;
    static const QString path = fuzz::workFile("frpc.ini");
    const FrpcIni file(path);
    file.write(values);
    const site::FrpcReadBack read = file.read();
    for (int i = 0; i < FrpcValues::kCount; ++i) {
        if (read.values[i] != back.values[i]) fuzz::finding("the file reads back changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    FrpcValues values;
    if (data[0] & 1) {
        const site::FrpcReadBack back = FrpcIni::parse(FrpcIni::decode(rest));
        int missingValues = 0;
        for (const QString &m : back.missing)
            missingValues += m.endsWith(QLatin1Char('='));
        if (back.found() + missingValues != FrpcValues::kCount)
            fuzz::finding("a value neither found nor missing");
        for (int i = 0; i < FrpcValues::kCount; ++i)
            values[i] = back.values[i].value_or(QString());
        roundTrip(values, false);
    } else {
        const QStringList raw = fuzz::utf16Values(rest, FrpcValues::kCount);
        for (int i = 0; i < FrpcValues::kCount; ++i)
            values[i] = raw.at(i);
        roundTrip(values, (data[0] & 6) == 6);
    }
    return 0;
}
