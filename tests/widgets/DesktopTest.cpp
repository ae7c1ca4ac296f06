#include "support/RowName.h"
#include "support/StubOpener.h"
#include "widgets/Desktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// What the desktop's opener is handed: the real open path, with a stub opener first on PATH.
struct OpenCase : NamedRow {
    QString address;       // where it starts with "file://", the file's path after the folder's
    QByteArray handedOver; // likewise
};

class DesktopOpenTest : public ::testing::TestWithParam<OpenCase>
{
protected:
    // A folder whose own path needs no encoding, so the expected bytes stay readable.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/zlv-desktop-XXXXXX")};
    StubOpener opener;
};

TEST_P(DesktopOpenTest, HandsOverExactlyTheAddress)
{
    const OpenCase &c = GetParam();
    const bool isFile = c.address.startsWith(QStringLiteral("file://"));
    const QString root = folder.path();
    const QByteArray expected = isFile ? "file://" + QFile::encodeName(root) + c.handedOver.mid(7) : c.handedOver;

    EXPECT_GT(isFile ? Desktop::openFile(root + c.address.mid(7)) : Desktop::shellOpen(c.address), 32);

    const auto calls = opener.calls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].size(), 1);
    EXPECT_EQ(calls[0][0].toStdString(), expected.toStdString());
    if (isFile) {
        EXPECT_EQ(QUrl::fromEncoded(calls[0].value(0)).toLocalFile(), root + c.address.mid(7));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DesktopOpenTest,
    ::testing::Values(
        OpenCase{"HomePage", QStringLiteral("http://www.zelvano.de?ref=tq072"), "http://www.zelvano.de?ref=tq072"},
        OpenCase{"HelpPage", QStringLiteral("http://www.zelvano.de/software/hilfe/inhalt.htm"),
                 "http://www.zelvano.de/software/hilfe/inhalt.htm"},
        OpenCase{"PlainFolder", QStringLiteral("file:///Seiten/1.html"), "file:///Seiten/1.html"},
        // Blank, '#', '?', "%41" and an umlaut are all part of the folder's name.
        OpenCase{"OddFolder", QStringLiteral("file:///Meine Seiten #2 ? %41 ü/1.html"),
                 "file:///Meine%20Seiten%20%232%20%3F%20%2541%20%C3%BC/1.html"}),
    RowName());

TEST(DesktopOpen, WithoutAnOpenerNothingIsAccepted)
{
    StubOpener opener;
    opener.hideOpener();
    EXPECT_LE(Desktop::shellOpen(QStringLiteral("http://www.zelvano.de?ref=tq072")), 32);
    EXPECT_TRUE(opener.calls(false).isEmpty());
}

TEST(DesktopOpen, TextThatIsNoAddressIsNotHandedOver)
{
    StubOpener opener;
    EXPECT_LE(Desktop::shellOpen(QStringLiteral("--help")), 32);
    EXPECT_TRUE(opener.calls(false).isEmpty());
}

} // namespace
