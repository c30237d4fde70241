#pragma once

namespace site {

class AppContext;

// Which window start-up showed first.
enum class FirstWindow {
    Initialisation, // csh: no settings file
    TvPlayer,       // music: everything succeeded
    Settings,       // sys: after the failure message
    None,           // the socket library was not usable: the program ends
};

// The entry of the program: reads the settings file, resolves the host, opens the shared
// catalogue connection, reads the stored links and shows the first window.
// TvPlayer says the TV player was shown; should its Load fail after that, once its first list
// is in, start-up's failure path runs then: the message, and the settings window.
FirstWindow runMain(AppContext &ctx);

inline const char kDataConnectTitle[] = "Error:Data connect";
inline const char kDataConnectMessage[] = "Data can't connect  请重新设置服务器IP/域名 联系开发商 ";

} // namespace site
