#include "shell/frmAbout.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

namespace {

// The user learns from the about box where the options file and the saved pages are.
TEST(AboutDialog, NoticeNamesTheFolderOfTheFiles)
{
    Seams seams;
    frmAbout dialog;
    auto *notice = dialog.findChild<QLabel *>(QStringLiteral("lblDisclaimer"));
    ASSERT_NE(notice, nullptr);

    const QStringList lines = notice->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("Dateien: ") + seams.folder());
    EXPECT_EQ(notice->toolTip(), QStringLiteral("Optionen und gespeicherte Seiten liegen in ") + seams.folder());
    // All three lines stand inside the label's fixed height.
    EXPECT_LE(3 * QFontMetrics(notice->font()).lineSpacing(), notice->height());
}

} // namespace
