#include "run/JobTable.h"
#include "run/PageViewer.h"
#include "run/RunText.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "support/GridWindow.h"
#include "support/Seams.h"
#include "support/StubOpener.h"
#include "support/TestFiles.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

class GridClickTest : public ::testing::Test
{
protected:
    // Rows and columns are the grid's own, in which 0 is the caption, so (2, 2) means engine 2 on
    // page 2.
    void clickCell(int row, int col)
    {
        QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, window.cellCenter(row, col));
    }

    QString pagePath(int n) const { return seams.folder() + QStringLiteral("/%1.html").arg(n); }

    Seams seams;
    // All eight engines, three pages.
    GridWindow window{seams, 3};
};

TEST_F(GridClickTest, ClickOnAFinishedCellOpensItsPageAndTheOthersExplain)
{
    const QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g');
    frmZLVTesting::runState(*window).setJobResult(8 + 2, answer); // engine 2, page 2
    frmZLVTesting::runState(*window).setJobResult(8 + 3, JobMarker::Waiting);
    window->PaintGrid();

    clickCell(2, 2);
    ASSERT_EQ(seams.opened, QStringList{QStringLiteral("file://") + pagePath(1)});
    EXPECT_EQ(readFile(pagePath(1)), answer);

    // The three clicks meet a job that is still waiting, a cell without a result and a caption.
    // Only the first asks the user to wait.
    clickCell(3, 2);
    clickCell(2, 3);
    clickCell(0, 2);
    ASSERT_EQ(seams.messages.size(), 3u);
    EXPECT_EQ(seams.messages[0].text, RunText::PageWait);
    EXPECT_EQ(seams.messages[1].text, RunText::PageUnusable);
    EXPECT_EQ(seams.messages[2].text, RunText::PageUnusable);
    EXPECT_EQ(seams.opened.size(), 1);
}

// The real way to the desktop, with a stub opener: the program in a folder whose name a
// URL would misread, a dangling link of the user's at 1.html, pointing out of the folder.
TEST_F(GridClickTest, PageFromAnOddFolderReachesTheOpenerAsExactlyThatFile)
{
    // Unescaped, # would begin a fragment, ? a query, and %41 would be read as the letter A.
    const QString folder = seams.folder() + QStringLiteral("/Meine Seiten #2 ? %41 ü");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString linkTarget = seams.folder() + QStringLiteral("/fehlt.html");
    ASSERT_EQ(::symlink(QFile::encodeName(linkTarget).constData(),
                        QFile::encodeName(folder + QStringLiteral("/1.html")).constData()),
              0);
    // The window already exists, so this works only because the folder is looked up at the click
    // and not when the window is built.
    const ProgramFolderOverride programFolder(folder);
    const DesktopOpener realDesktop{Desktop::OpenHandler()};
    StubOpener opener;
    const QByteArray answer = QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(120, 'g');
    frmZLVTesting::runState(*window).setJobResult(8 + 2, answer);

    clickCell(2, 2);

    const auto calls = opener.calls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].size(), 1);
    const QByteArray &url = calls[0][0];
    // The percent sign is itself escaped, so %41 arrives as %2541 and decodes back to the real
    // name. The file is 2.html because the dangling link already takes the name 1.html.
    EXPECT_TRUE(url.endsWith("/Meine%20Seiten%20%232%20%3F%20%2541%20%C3%BC/2.html")) << url.toStdString();
    EXPECT_EQ(QUrl::fromEncoded(url).toLocalFile(), folder + QStringLiteral("/2.html"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/2.html")), answer);
    // Writing through the link would have created its target outside the folder.
    EXPECT_FALSE(QFile::exists(linkTarget));
    EXPECT_EQ(QFile::symLinkTarget(folder + QStringLiteral("/1.html")), linkTarget);
    EXPECT_TRUE(seams.messages.empty());

    window->CloseMainWindow();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/2.html")));
    EXPECT_EQ(QFile::symLinkTarget(folder + QStringLiteral("/1.html")), linkTarget);
    // QDir::System is needed because a dangling link is otherwise left out of the listing.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("1.html")});
}

// Both ways of closing run the clean-up; a page of the user's own stays.
struct GridCloseTest : GridClickTest, ::testing::WithParamInterface<bool> {};

TEST_P(GridCloseTest, ClosingDeletesTheSavedPages)
{
    frmZLVTesting::runState(*window).setJobResult(1, QByteArray(150, 'a'));
    // Each click saves the page anew under the next free number, so two clicks on one cell leave
    // 1.html and 2.html.
    clickCell(1, 1);
    clickCell(1, 1);
    ASSERT_TRUE(QFile::exists(pagePath(2)));
    // This file has the next number in the series but was not saved by the program. Deleting by
    // name pattern would take it as well.
    ASSERT_TRUE(FileService::writeAll(pagePath(3), QByteArrayLiteral("mine")));

    // True closes by the menu entry, false by the window itself.
    if (GetParam())
        window->findChild<QAction *>(QStringLiteral("mnuBeenden"))->trigger();
    else
        window->close();

    EXPECT_TRUE(window->windowClosed());
    EXPECT_FALSE(QFile::exists(pagePath(1)));
    EXPECT_FALSE(QFile::exists(pagePath(2)));
    EXPECT_TRUE(QFile::exists(pagePath(3)));
}

INSTANTIATE_TEST_SUITE_P(Ways, GridCloseTest, ::testing::Bool(),
                         [](const auto &row) { return row.param ? "Beenden" : "WindowClose"; });

} // namespace
