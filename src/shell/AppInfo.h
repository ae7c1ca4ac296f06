#pragma once

#include <QString>

// Values shared by every part of the program.
namespace AppInfo {

inline const QString AppTitle = QStringLiteral("Zelvano Tavolin");
constexpr int VersionMajor = 0;
constexpr int VersionMinor = 7;
constexpr int VersionRevision = 2;
inline const QString MakerHost = QStringLiteral(ZLV_MAKER_HOST);
inline const QString MakerMail = QStringLiteral(ZLV_MAKER_MAIL);

// "http://" + MakerHost + path, the form of every address on the maker's server.
inline QString makerAddress(const QString &path)
{
    return QStringLiteral("http://") + MakerHost + path;
}

} // namespace AppInfo
