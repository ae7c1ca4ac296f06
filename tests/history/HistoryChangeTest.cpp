/*
 * Checks how an engine's best results in two runs of the same search are compared and put into
 * words. Each row of the table gives an earlier and a later EngineBest; HistoryChange::between
 * turns the pair into a change, which is then rendered as a short mark and as a spoken phrase. The
 * later best is also rendered alone. The small constexpr helpers name the states an engine can be
 * in, so that the table reads as pairs of states.
 */
#include "history/HistoryChange.h"

#include <gtest/gtest.h>

namespace {

// One pair of runs with its three expected texts: change is the short mark, spoken the phrase for
// the same change, lastShown the text for last alone. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct ChangeCase {
    const char *name;
    EngineBest previous;
    EngineBest last;
    const char *change;
    const char *spoken;
    const char *lastShown;
};

constexpr EngineBest kNotAsked{};
// Asked and answered, with neither a place nor a page: 0 stands for none in both.
constexpr EngineBest notFound()
{
    return EngineBest{true, 0, 0};
}
// The place counts across the pages, as in place 23 on page 3.
constexpr EngineBest at(int place, int page)
{
    return EngineBest{true, place, page};
}
// Found on a page whose overall place is not known, so the place stays 0 and the page is shown
// instead.
constexpr EngineBest onPage(int page)
{
    return EngineBest{true, 0, page};
}
// Asked, but every job failed or stayed unfinished.
constexpr EngineBest noAnswer()
{
    return EngineBest{true, 0, 0, true};
}

class HistoryChangeTest : public ::testing::TestWithParam<ChangeCase>
{};

TEST_P(HistoryChangeTest, ChangeAndBestAsTheTableShowsThem)
{
    const ChangeCase &c = GetParam();
    const HistoryChange::Change change = HistoryChange::between(c.previous, c.last);
    EXPECT_EQ(HistoryChange::shown(change).toStdString(), c.change);
    EXPECT_EQ(HistoryChange::spoken(change).toStdString(), c.spoken);
    EXPECT_EQ(HistoryChange::shown(c.last).toStdString(), c.lastShown);
}

// A smaller place is better, so 7 to 4 is a climb of 3. When either side has only a page, the
// pages are compared and no number is given. A previous run that did not ask or got no answer
// counts like one that found nothing, whereas a last run of that kind leaves the change empty.
INSTANTIATE_TEST_SUITE_P(
    RunPairs, HistoryChangeTest,
    ::testing::Values(
        ChangeCase{"ClimbedThree", at(7, 1), at(4, 1), "▲ 3", "um 3 Plätze gestiegen", "Platz 4"},
        ChangeCase{"ClimbedAcrossPages", at(23, 3), at(2, 1), "▲ 21", "um 21 Plätze gestiegen", "Platz 2"},
        ChangeCase{"FellOne", at(4, 1), at(5, 1), "▼ 1", "um 1 Platz gefallen", "Platz 5"},
        ChangeCase{"SamePlace", at(4, 1), at(4, 1), "–", "unverändert", "Platz 4"},
        ChangeCase{"FoundNow", notFound(), at(9, 1), "neu", "neu gefunden", "Platz 9"},
        ChangeCase{"FoundNowOnAPageOnly", notFound(), onPage(2), "neu", "neu gefunden", "Seite 2"},
        ChangeCase{"NotAskedBeforeFoundNow", kNotAsked, at(3, 1), "neu", "neu gefunden", "Platz 3"},
        ChangeCase{"NotAskedBeforeNotFoundNow", kNotAsked, notFound(), "–", "unverändert", "nicht gefunden"},
        ChangeCase{"Lost", at(3, 1), notFound(), "verloren", "nicht mehr gefunden", "nicht gefunden"},
        ChangeCase{"LostWhenOnlyAPageWasKnown", onPage(4), notFound(), "verloren", "nicht mehr gefunden",
                   "nicht gefunden"},
        ChangeCase{"FoundInNeither", notFound(), notFound(), "–", "unverändert", "nicht gefunden"},
        // Only a page on one side: the pages are compared, no places are counted.
        ChangeCase{"PlaceBeforePageNowEarlierPage", at(25, 3), onPage(2), "▲ Seite", "auf einer früheren Seite",
                   "Seite 2"},
        ChangeCase{"PageBeforePlaceNowLaterPage", onPage(1), at(14, 2), "▼ Seite", "auf einer späteren Seite",
                   "Platz 14"},
        ChangeCase{"PageBeforePlaceNowSamePage", onPage(2), at(12, 2), "–", "unverändert", "Platz 12"},
        ChangeCase{"PagesOnlySamePage", onPage(3), onPage(3), "–", "unverändert", "Seite 3"},
        ChangeCase{"PagesOnlyLaterPage", onPage(1), onPage(3), "▼ Seite", "auf einer späteren Seite", "Seite 3"},
        ChangeCase{"NotAskedNow", at(4, 1), kNotAsked, "", "", ""},
        // A run without an answer tells nothing: it is no side of a change.
        ChangeCase{"NoAnswerNowAfterAPlace", at(4, 1), noAnswer(), "", "", "keine Antwort"},
        ChangeCase{"NoAnswerNowAfterNotFound", notFound(), noAnswer(), "", "", "keine Antwort"},
        ChangeCase{"NoAnswerBeforeFoundNow", noAnswer(), at(5, 1), "neu", "neu gefunden", "Platz 5"},
        ChangeCase{"NoAnswerBeforeNotFoundNow", noAnswer(), notFound(), "–", "unverändert", "nicht gefunden"}),
    [](const ::testing::TestParamInfo<ChangeCase> &row) { return std::string(row.param.name); });

} // namespace
