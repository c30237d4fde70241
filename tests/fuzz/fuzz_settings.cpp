// The settings file's reader and writer. The first byte chooses what the rest is:
// odd - a file's bytes: reading never fails, and the fields it yields, written again, read back;
// even - six values in UTF-16: a refused value writes nothing, an accepted one reads back as
// written (trimmed, field 6 a copy of field 0).
// For one input in four (bits 1 and 2 set) the values go through the real file.

#include "FuzzSupport.h"
#include "platform/Failure.h"
#include "platform/Text.h"
#include "core/SettingsFile.h"

#include <QFile>

using site::SettingsFile;

namespace {

// In memory: what the writer makes, the reader gives back.
void roundTripInMemory(const QStringList &values)
{
    if (SettingsFile::unsafeValueIndex(values) >= 0) return;
    QStringList expected;
    for (const QString &v : values)
        expected << site::trimSpaces(v);
    expected << expected.first();
    const QStringList back = SettingsFile::fieldsOf(SettingsFile::lineFor(values));
    if (back != expected) fuzz::finding("read back differs", back.join(QLatin1Char('|')));
}

// Through the real file, which is slow beside the rest.
void roundTrip(const QStringList &values)
{
    static const QString path = fuzz::workFile("servertemptv.txt");
    const SettingsFile file(path);
    if (SettingsFile::unsafeValueIndex(values) >= 0) {
        const QByteArray before = fuzz::fileBytes(path);
        try {
            file.writeLine(values);
        } catch (const site::Failure &) {
            if (fuzz::fileBytes(path) != before) fuzz::finding("a refused write changed the file");
            return;
        }
        fuzz::finding("an unsafe value was written");
    }
    file.writeLine(values);
    QStringList expected;
    for (const QString &v : values)
        expected << site::trimSpaces(v);
    expected << expected.first();
    const QStringList back = file.readFields();
    if (back != expected) fuzz::finding("read back differs", back.join(QLatin1Char('|')));
    if (fuzz::fileBytes(path) != SettingsFile::lineFor(values)) fuzz::finding("bytes differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    QStringList values;
    if (data[0] & 1) {
        values = SettingsFile::fieldsOf(rest);
        if (values.isEmpty()) return 0;
        while (values.size() < 6)
            values << QString();
        values = values.mid(0, 6);
    } else {
        values = fuzz::utf16Values(rest, 6);
    }
    if ((data[0] & 6) == 6)
        roundTrip(values);
    else
        roundTripInMemory(values);
    return 0;
}
