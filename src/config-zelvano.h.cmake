#pragma once

// The application's facts, set once in CMakeLists.txt (project version, ZLV_APP_TITLE,
// ZLV_MAKER_HOST, ZLV_MAKER_MAIL); the build writes this header from config-zelvano.h.cmake.

#include <QString>

#define ZLV_MAKER_HOST "@ZLV_MAKER_HOST@"
#define ZLV_MAKER_MAIL "@ZLV_MAKER_MAIL@"
// The chart module's interface carries the file version: the program refuses a module of
// another build, whose classes may be laid out differently.
#define ZLV_HISTORY_CHART_IID "de.zelvano.tavolin.HistoryChart/@PROJECT_VERSION@"
// The same for the TLS module.
#define ZLV_TLS_ENGINE_IID "de.zelvano.tavolin.TlsEngine/@PROJECT_VERSION@"

namespace AppInfo {

inline const QString AppTitle = QStringLiteral("@ZLV_APP_TITLE@");
constexpr int VersionMajor = @PROJECT_VERSION_MAJOR@;
constexpr int VersionMinor = @PROJECT_VERSION_MINOR@;
constexpr int VersionRevision = @PROJECT_VERSION_TWEAK@;
// The four-part file version, "major.minor.0.revision".
inline const QString FileVersion = QStringLiteral("@PROJECT_VERSION@");
// The version the about box and the package show, "major.minor.revision".
inline const QString ShownVersion = QStringLiteral("@ZLV_PACKAGE_VERSION@");
inline const QString MakerHost = QStringLiteral(ZLV_MAKER_HOST);
inline const QString MakerMail = QStringLiteral(ZLV_MAKER_MAIL);

// "http://" + MakerHost + path, the form of every address on the maker's server.
inline QString makerAddress(const QString &path)
{
    return QStringLiteral("http://") + MakerHost + path;
}

} // namespace AppInfo
