/*
 * Registers this program's document mode in the current user's registry. ensureDocumentMode()
 * takes the executable's file name from programFileName() as the value name, reads that value, and
 * writes kDocumentMode only if none exists.
 */
#include "DocumentMode.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <windows.h>

namespace site {

namespace {

Q_LOGGING_CATEGORY(lcMode, "site.webbrowser.mode", QtWarningMsg)

} // namespace

const wchar_t kDocumentModeKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

QString programFileName()
{
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    // A path that does not fit is cut and the buffer's full size returned: with 1040 characters of
    // room, 1039 is the longest length accepted.
    if (length == 0 || length >= std::size(path)) return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).fileName();
}

unsigned long ensureDocumentMode()
{
    const QString name = programFileName();
    if (name.isEmpty()) return 0;
    const std::wstring valueName = name.toStdWString();
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kDocumentModeKey, 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        qCWarning(lcMode) << "FEATURE_BROWSER_EMULATION cannot be opened:" << status;
        return 0;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE *>(&value), &size);
    // Only a missing value is written. A REG_DWORD of 9000 passes both branches and is returned
    // unchanged; an 8-byte value fails with ERROR_MORE_DATA and yields 0.
    if (status == ERROR_FILE_NOT_FOUND) {
        value = kDocumentMode;
        status = RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&value), sizeof value);
        if (status != ERROR_SUCCESS) {
            qCWarning(lcMode) << "FEATURE_BROWSER_EMULATION cannot be written:" << status;
            // The variable already holds kDocumentMode, which did not get stored.
            value = 0;
        }
    } else if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        // Someone's value of another kind: left as it is.
        value = 0;
    }
    RegCloseKey(key);
    return value;
}

} // namespace site
