#include "platform/Drives.h"

#include <windows.h>
#include <winnetwk.h>

namespace site {

namespace {

// A network drive shows where it leads; any other its volume label.
QString labelOf(const std::wstring &root)
{
    const std::wstring device = root.substr(0, 2); // "X:"
    if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) {
        wchar_t remote[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH;
        if (WNetGetConnectionW(device.c_str(), remote, &size) == NO_ERROR)
            return QString::fromWCharArray(remote);
        return {};
    }
    wchar_t label[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                               nullptr, 0))
        return {};
    return QString::fromWCharArray(label);
}

} // namespace

QList<Drive> systemDrives()
{
    // A card reader or a disc drive without a medium answers at once instead of asking the
    // user to insert one.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    QList<Drive> drives;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(letters & (DWORD(1) << i))) continue;
        const QChar letter(char16_t(u'A' + i));
        const std::wstring root = std::wstring(1, wchar_t(L'A' + i)) + L":\\";
        drives.append({QString(letter) + QStringLiteral(":/"),
                       driveLetterText(letter, labelOf(root))});
    }
    SetThreadErrorMode(previous, nullptr);
    return drives;
}

} // namespace site
