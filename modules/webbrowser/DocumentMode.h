#pragma once

#include <QString>

namespace site {

// The value of FEATURE_BROWSER_EMULATION this program asks for: pages with a standards
// doctype in Internet Explorer 11's own mode, pages without one in quirks mode, and a page's
// X-UA-Compatible still honoured, as Internet Explorer 11 itself shows them. Without a value the
// control shows every page in its oldest standards mode (Internet Explorer 7's).
constexpr unsigned long kDocumentMode = 11000;

// The registry key, under HKEY_CURRENT_USER, whose values name programs by their file name.
extern const wchar_t kDocumentModeKey[];

// The file name of this process's program ("siteclient.exe").
QString programFileName();

// Sets this program's value to kDocumentMode for the current user where it has none; a value
// that is there (someone chose it) stays, and no other program's value is touched. Returns the
// value in force, 0 when it could not be read or written.
unsigned long ensureDocumentMode();

} // namespace site
