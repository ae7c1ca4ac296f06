#include "support/SeamGuards.h"
#include "system/RegistryTesting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// The PATH as a test sets it, restored afterwards; then the registry's own answers.
class RegistryDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { savedPath = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", savedPath); }

    void putProgram(const QString &name)
    {
        QFile file(bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The text of value name in key, or nothing when it cannot be read.
    static std::optional<QByteArray> read(const QString &key, const QString &name)
    {
        Registry::Handle handle = 0;
        if (Registry::openKey(Registry::HKEY_LOCAL_MACHINE, key, 0, 0x2003F, handle) != Registry::Success)
            return std::nullopt;
        QByteArray buffer(1024, '\0');
        std::uint32_t size = 1024;
        std::uint32_t type = 0;
        const long result = Registry::queryValue(handle, name, type, buffer, size);
        Registry::closeKey(handle);
        if (result != Registry::Success || type != Registry::TypeText)
            return std::nullopt;
        return buffer.left(static_cast<int>(size));
    }

    EmptyRegistry registry;
    QByteArray savedPath;
    QTemporaryDir bin;
};

TEST_F(RegistryDefaultsTest, NamesTheFirstSystemInfoProgramOnThePath)
{
    putProgram(QStringLiteral("gnome-system-monitor"));
    putProgram(QStringLiteral("kinfocenter"));
    qputenv("PATH", bin.path().toLocal8Bit());
    Registry::restoreDefaults();

    EXPECT_EQ(read(kPathKey, QStringLiteral("PATH")),
              (bin.filePath(QStringLiteral("kinfocenter")).toLocal8Bit() + '\0'));
    EXPECT_EQ(read(kFolderKey, QStringLiteral("MSINFO")), std::nullopt);
}

TEST_F(RegistryDefaultsTest, NamesNoneWhenThePathHasNone)
{
    qputenv("PATH", bin.path().toLocal8Bit());
    Registry::restoreDefaults();

    EXPECT_EQ(read(kPathKey, QStringLiteral("PATH")), std::nullopt);
    EXPECT_EQ(read(kFolderKey, QStringLiteral("MSINFO")), std::nullopt);
}

TEST(RegistryLayer, ReportsTheRoomAValueNeedsAndRefusesRightsNotGranted)
{
    EmptyRegistry registry;
    Registry::setValue(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QStringLiteral("V"),
                       Registry::TypeText, QByteArray(10, 'v'));
    Registry::setAllowedAccess(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\B"), Registry::ReadAccess);

    Registry::Handle handle = 0;
    // Key and value names do not depend on case.
    ASSERT_EQ(Registry::openKey(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\a"), 0, 0x2003F, handle),
              Registry::Success);
    QByteArray buffer(4, '\0');
    std::uint32_t size = 4;
    std::uint32_t type = 0;
    EXPECT_EQ(Registry::queryValue(handle, QStringLiteral("v"), type, buffer, size), Registry::MoreData);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(Registry::closeKey(handle), Registry::Success);
    EXPECT_EQ(Registry::queryValue(handle, QStringLiteral("v"), type, buffer, size), Registry::InvalidHandle);

    EXPECT_EQ(Registry::openKey(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\B"), 0, 0x2003F, handle),
              Registry::AccessDenied);
    EXPECT_EQ(
        Registry::openKey(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\B"), 0, Registry::ReadAccess, handle),
        Registry::Success);
    Registry::closeKey(handle);
    EXPECT_EQ(Registry::openKey(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\C"), 0, 0x2003F, handle),
              Registry::FileNotFound);
}

} // namespace
