#pragma once

#include <QString>

// The names the window registry knows the windows by. They are the forms' window names, so each
// window's objectName stays the form's; code names the window by what it is.
namespace site::WindowName {

inline const QString TvPlayer = QStringLiteral("music");
inline const QString ServerData = QStringLiteral("musickqserver_data_Data");
inline const QString V318Video = QStringLiteral("musicav");
inline const QString Av2Video = QStringLiteral("av2");
inline const QString MyMusic = QStringLiteral("mp3");
inline const QString Initialisation = QStringLiteral("csh");
inline const QString Settings = QStringLiteral("sys");
inline const QString TunnelConfig = QStringLiteral("sz");
inline const QString TunnelLauncher = QStringLiteral("frpc");
inline const QString VideoUpload = QStringLiteral("sc");
inline const QString ServerUpload = QStringLiteral("sc2");
inline const QString MusicUpload = QStringLiteral("mp3sc");
inline const QString Columns = QStringLiteral("xz");
inline const QString StatusPage = QStringLiteral("oa2");
inline const QString OfficeLogin = QStringLiteral("webmyie");
inline const QString Hub = QStringLiteral("tessavane");

} // namespace site::WindowName
