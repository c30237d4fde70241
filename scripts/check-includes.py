#!/usr/bin/env python3
"""Fails when a folder of the client includes from a folder above it or beside it, when a system
branch stands outside the platform layer, or when Windows code hands text to an ANSI call.

The floors, bottom to top: platform, catalogue, core, the window folders, app. A folder may
include from the folders listed for it and from itself; nothing else. The table itself must be
free of cycles. Prints the include count of every folder pair it saw.

Each system's side of a service lives in a file of its own in src/platform (Name_win.cpp,
Name_unix.cpp, chosen by CMake): no #if on Q_OS_..., _WIN32, __linux__ ... anywhere else in the
client's code but modules/.

Windows code (a *_win.cpp file, modules/webbrowser, any file that includes a Windows header)
takes text in UTF-16 only: no ...A function, no name that the UNICODE macro turns into one, no C
run-time call that reads char text in the ANSI code page (getaddrinfo, fopen ...), no
toLocal8Bit().
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

WINDOWS = ["settings", "players", "web", "tunnel", "hub"]
BELOW_WINDOWS = ["core", "catalogue", "platform"]
ALLOWED = {
    "platform": [],
    "catalogue": ["platform"],
    "core": ["catalogue", "platform"],
    "settings": BELOW_WINDOWS,
    "players": BELOW_WINDOWS,
    "web": BELOW_WINDOWS,
    "tunnel": BELOW_WINDOWS,
    # The hub opens the office pages.
    "hub": ["web"] + BELOW_WINDOWS,
    "app": WINDOWS + BELOW_WINDOWS,
    # Modules see only the interfaces they implement.
    "modules": ["platform"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]+"')

# System branches: where they may stand, and what they look like.
BRANCH_FREE = ["src", "app", "demo", "bench"]
BRANCH_ALLOWED = [os.path.join("src", "platform")]
SYSTEM_MACRO = re.compile(
    r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(Q_OS_\w+|_WIN32|_WIN64|WIN32|__linux__|__linux|"
    r"__unix__|__unix|__APPLE__|__MINGW\w*|_MSC_VER)\b")

# Windows headers: a file that includes one is Windows code.
WINDOWS_HEADER = re.compile(
    r'^\s*#\s*include\s*<(windows|winsock2|ws2tcpip|wincred|winnetwk|shellapi|shlobj|io|'
    r'exdisp|mshtml|ole2|oleidl|objbase)\.h>', re.IGNORECASE)
# C run-time and socket calls that read char text in the ANSI code page on Windows.
ANSI_CRT = re.compile(
    r"(?<![\w.>])(?<!\w::)(?:std::)?(getaddrinfo|gethostbyname|fopen|freopen|_open|_sopen|_stat|_stat64|"
    r"_access|_chmod|_mkdir|_rmdir|_unlink|remove|rename|system|_popen|_execv\w*|_spawn\w*|"
    r"getenv|_putenv|_putenv_s|_getcwd|_chdir|_fullpath|WinExec|inet_addr)\s*\(")
ANSI_CALL = re.compile(r"(?<![\w.>:])([A-Z][A-Za-z0-9]*[a-z0-9])A\s*\(")
NEUTRAL_CALL = re.compile(r"(?<![\w.>:])([A-Z][A-Za-z0-9]+)\s*\(")
LOCAL_BYTES = re.compile(r"\btoLocal8Bit\s*\(")
MINGW_INCLUDE = "/usr/share/mingw-w64/include"
# Text-taking names that have an A and a W form, for machines without the MinGW headers.
KNOWN_AW = {
    "CreateFile", "MoveFile", "MoveFileEx", "ReplaceFile", "DeleteFile", "CopyFile",
    "CreateDirectory", "RemoveDirectory", "GetFileAttributes", "SetFileAttributes",
    "FindFirstFile", "FindNextFile", "GetModuleFileName", "GetModuleHandle", "LoadLibrary",
    "LoadLibraryEx", "CreateProcess", "ShellExecute", "ShellExecuteEx", "MessageBox",
    "CreateWindowEx", "RegisterClass", "RegisterClassEx", "DefWindowProc", "SendMessage",
    "PostMessage", "GetWindowText", "SetWindowText", "RegOpenKeyEx", "RegQueryValueEx",
    "RegSetValueEx", "RegCreateKeyEx", "RegDeleteValue", "GetEnvironmentVariable",
    "SetEnvironmentVariable", "ExpandEnvironmentStrings", "GetTempPath", "GetTempFileName",
    "GetVolumeInformation", "GetDriveType", "GetLogicalDriveStrings", "WNetGetConnection",
    "GetAddrInfo", "FreeAddrInfo", "GetNameInfo", "CredRead", "CredWrite", "CredDelete",
    "FormatMessage", "OutputDebugString", "GetCommandLine", "CreateEvent", "CreateMutex",
    "GetComputerName", "GetUserName", "SHGetFolderPath", "CharUpper", "CharLower",
}


def aw_names():
    """Names that UNICODE turns into ...A or ...W, from the MinGW headers when they are here."""
    names = set(KNOWN_AW)
    define = re.compile(r"^#define\s+(\w+)\s+__MINGW_NAME_AW\(\1\)")
    if os.path.isdir(MINGW_INCLUDE):
        for name in os.listdir(MINGW_INCLUDE):
            if name.endswith(".h"):
                with open(os.path.join(MINGW_INCLUDE, name), encoding="latin-1") as f:
                    names.update(m.group(1) for m in map(define.match, f) if m)
    return names


def without_comments(line):
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', line.split("//", 1)[0])


def declares(before):
    """True where the name that follows is declared (a member "void remove(...)"), not called."""
    before = before.rstrip()
    return bool(re.search(r"[\w>&*]$", before)) and not re.search(r"\b(return|else|co_return)$", before)


def check_systems():
    """Returns the complaints about system branches and ANSI calls."""
    bad = []
    aw = aw_names()
    for top in BRANCH_FREE + ["modules"]:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, ROOT)
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                branches_allowed = rel.startswith("modules" + os.sep) or any(
                    rel.startswith(a + os.sep) for a in BRANCH_ALLOWED)
                windows = (name.endswith("_win.cpp")
                           or rel.startswith(os.path.join("modules", "webbrowser") + os.sep)
                           or any(WINDOWS_HEADER.match(l) for l in lines))
                for number, line in enumerate(lines, 1):
                    if not branches_allowed and SYSTEM_MACRO.match(line):
                        bad.append(f"{rel}:{number}: a system branch outside src/platform "
                                   f"(give the service a _win.cpp and a _unix.cpp there)")
                    if not windows:
                        continue
                    code = without_comments(line)
                    for m in ANSI_CALL.finditer(code):
                        if not os.path.isdir(MINGW_INCLUDE) or m.group(1) in aw:
                            bad.append(f"{rel}:{number}: {m.group(1)}A reads text in the ANSI "
                                       f"code page; call {m.group(1)}W")
                    # A COM method of that name (IOleInPlaceFrame::TranslateAccelerator) is none.
                    for m in NEUTRAL_CALL.finditer("" if "STDMETHOD" in code else code):
                        if m.group(1) in aw:
                            bad.append(f"{rel}:{number}: {m.group(1)} is an ANSI call without "
                                       f"UNICODE; call {m.group(1)}W")
                    for m in ANSI_CRT.finditer(code):
                        if declares(code[:m.start()]):
                            continue
                        bad.append(f"{rel}:{number}: {m.group(1)} reads char text in the ANSI "
                                   f"code page on Windows; use the wide call")
                    if LOCAL_BYTES.search(code):
                        bad.append(f"{rel}:{number}: toLocal8Bit hands ANSI bytes to Windows; "
                                   f"pass UTF-16")
    return bad


def folder_of(path):
    parts = os.path.relpath(path, ROOT).split(os.sep)
    if parts[0] == "src":
        return parts[1]
    if parts[0] in ("app", "modules"):
        return parts[0]
    return None


def acyclic(table):
    state = {}

    def visit(node):
        if state.get(node) == 1:
            return False
        if state.get(node) == 2:
            return True
        state[node] = 1
        ok = all(visit(dep) for dep in table.get(node, []))
        state[node] = 2
        return ok

    return all(visit(node) for node in table)


def main():
    if not acyclic(ALLOWED):
        print("check-includes: the table of floors has a cycle", file=sys.stderr)
        return 1
    pairs = collections.Counter()
    bad = []
    for top in ("src", "app", "modules"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                source = folder_of(path)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        pairs[(source, target)] += 1
                        if target != source and target not in ALLOWED.get(source, []):
                            rel = os.path.relpath(path, ROOT)
                            bad.append(f"{rel}:{number}: {source} includes {target}")
    for (source, target), count in sorted(pairs.items()):
        print(f"{source:>10} -> {target:<10} {count}")
    if source_unknown := sorted({s for s, _ in pairs} - set(ALLOWED)):
        bad.append("folders without a floor: " + ", ".join(source_unknown))
    systems = check_systems()
    for line in bad + systems:
        print(line, file=sys.stderr)
    if bad:
        print(f"check-includes: {len(bad)} include(s) against the floors", file=sys.stderr)
    if systems:
        print(f"check-includes: {len(systems)} system branch(es) or ANSI call(s)",
              file=sys.stderr)
    if bad or systems:
        return 1
    print("check-includes: every include points down; system branches only in src/platform "
          "and modules; Windows code calls the wide functions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
