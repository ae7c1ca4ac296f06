#include "shell/frmAbout.h"
#include "shell/ShellText.h"
#include "support/Seams.h"
#include "system/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QLabel>

namespace {

QLabel *notice(frmAbout &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("lblDisclaimer"));
}

// The user learns from the about box where the options file and the saved pages are.
TEST(AboutDialog, NoticeNamesTheFolderOfTheFiles)
{
    Seams seams;
    // The dialog is not shown here, so its constructor alone has to fill the notice, and the
    // override must be in place before it.
    const ProgramFolderOverride programFolder(QStringLiteral("/srv/zelvano"));
    frmAbout dialog;
    ASSERT_NE(notice(dialog), nullptr);

    const QStringList lines = notice(dialog)->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0] + QLatin1Char('\n') + lines[1], ShellText::Disclaimer);
    EXPECT_EQ(lines[2], ShellText::filesLine(QStringLiteral("/srv/zelvano")));
    EXPECT_EQ(notice(dialog)->toolTip(), ShellText::filesToolTip(QStringLiteral("/srv/zelvano")));
    // All three lines stand inside the label's fixed height.
    EXPECT_LE(3 * QFontMetrics(notice(dialog)->font()).lineSpacing(), notice(dialog)->height());
}

TEST(AboutDialog, ALongFolderIsShortenedToTheNoticesWidth)
{
    Seams seams;
    const QString folder = QDir::homePath()
                           + QStringLiteral("/.local/share/ein/sehr/langer/Ordnername/"
                                            "der/nicht/in/eine/Zeile/passt/zelvano-tavolin");
    const ProgramFolderOverride programFolder(folder);
    frmAbout dialog;

    // With fewer than three lines value(2) gives an empty string, so the checks below fail instead
    // of reading out of range.
    const QString line = notice(dialog)->text().split(QLatin1Char('\n')).value(2);
    EXPECT_TRUE(line.startsWith(ShellText::filesLine(QStringLiteral("~/.local/share/")))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("zelvano-tavolin"))) << line.toStdString();
    // 0x2026 is the ellipsis that stands for the part cut from the middle.
    EXPECT_TRUE(line.contains(QChar(0x2026))) << line.toStdString();
    EXPECT_LE(QFontMetrics(notice(dialog)->font()).horizontalAdvance(line), notice(dialog)->width());
    EXPECT_EQ(notice(dialog)->toolTip(), ShellText::filesToolTip(folder));
}

} // namespace
