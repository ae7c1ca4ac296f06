// Which changes of an engine's best a run with --melden tells the desktop of, and in what words.
#include "shell/PlaceNotice.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

namespace {

EnginePlace known(int place)
{
    EnginePlace now;
    now.kind = EnginePlace::Kind::Known;
    now.place = place;
    now.page = (place + 9) / 10;
    return now;
}

EnginePlace of(EnginePlace::Kind kind)
{
    EnginePlace now;
    now.kind = kind;
    return now;
}

struct NoticeRow : NamedRow {
    EngineBest previous;
    EnginePlace now;
    int threshold;
    const char *expected; // nullptr: no notice
};

class PlaceNoticeRows : public ::testing::TestWithParam<NoticeRow>
{};

TEST_P(PlaceNoticeRows, TellsOfBigMovesAndLostPlacesOnly)
{
    const NoticeRow &row = GetParam();
    const std::optional<QString> notice = PlaceNotice::text(
        QStringLiteral("gartenmöbel test"), QStringLiteral("Google.de"), row.previous, row.now, row.threshold);
    if (row.expected == nullptr)
        EXPECT_FALSE(notice) << notice->toStdString();
    else
        EXPECT_EQ(notice.value_or(QStringLiteral("(keine)")).toStdString(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceNoticeRows,
    ::testing::Values(
        NoticeRow{{"UpByTen"}, {true, 14, 2}, known(4), 3, "gartenmöbel test: Google.de von Platz 14 auf 4"},
        NoticeRow{{"DownByThree"}, {true, 2, 1}, known(5), 3, "gartenmöbel test: Google.de von Platz 2 auf 5"},
        NoticeRow{{"UpByTwo"}, {true, 5, 1}, known(3), 3, nullptr},
        NoticeRow{
            {"UpByTwoAtThresholdTwo"}, {true, 5, 1}, known(3), 2, "gartenmöbel test: Google.de von Platz 5 auf 3"},
        NoticeRow{{"Lost"},
                  {true, 14, 2},
                  of(EnginePlace::Kind::NotFound),
                  3,
                  "gartenmöbel test: Google.de Platz 14 verloren"},
        NoticeRow{{"NewPlace"}, {true, 0, 0}, known(4), 3, nullptr},
        NoticeRow{{"NotFoundBeforeNorNow"}, {true, 0, 0}, of(EnginePlace::Kind::NotFound), 3, nullptr},
        NoticeRow{{"FoundBeforeByPageOnly"}, {true, 0, 2}, of(EnginePlace::Kind::NotFound), 3, nullptr},
        NoticeRow{{"FailedNow"}, {true, 14, 2}, of(EnginePlace::Kind::Failed), 3, nullptr},
        NoticeRow{{"StoppedNow"}, {true, 14, 2}, of(EnginePlace::Kind::Unknown), 3, nullptr},
        NoticeRow{{"NotAskedBefore"}, {false, 0, 0}, known(4), 3, nullptr}),
    RowName());

} // namespace
