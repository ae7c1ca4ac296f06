// Real result pages, one or two per engine, copied with their sources (pages/<engine>/NOTE.md):
// each engine's rule must read its organic results in order and tell its verdict. The expected
// targets are those another project's parser reads from the same page.
#include "results/ResultRules.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace {

struct CopiedPage {
    const char *file; // under tests/results/pages
    const char *jobUrl;
    const char *host;
    ResultPage::Verdict verdict;
    std::vector<std::string> targets;
};

void PrintTo(const CopiedPage &page, std::ostream *out)
{
    *out << page.file;
}

class CopiedPages : public testing::TestWithParam<CopiedPage>
{};

TEST_P(CopiedPages, GiveTheirOrganicResultsInOrder)
{
    const CopiedPage &page = GetParam();
    QFile file(QStringLiteral(ZLV_COPIED_PAGES "/") + QString::fromUtf8(page.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.file;
    const QByteArray text = file.readAll();
    // The rule a row of the page's host reads it with in a run, the engine's own domains with it.
    const std::optional<ResultRule> rule = rowRule(page.host, "", "", "");
    ASSERT_TRUE(rule) << page.host;
    const ResultPage read = readResults(std::string_view(text.constData(), std::size_t(text.size())), page.jobUrl,
                                        *rule);
    EXPECT_EQ(int(read.verdict), int(page.verdict));
    EXPECT_EQ(read.targets, page.targets);
}

// Ask, Brave and Yahoo: plain pages. Baidu, Ecosia, Qwant: a page with results and one that says
// it has none. Bing: its images vertical and a page with a carousel of results beside the list.
// DuckDuckGo: the results as a browser holds them, and the script-only page that only sends to
// the no-script site. Google: the no-script page with an expanded answer box, and a captcha.
const CopiedPage kCopiedPages[] = {
    {"ask/aql_ask-failures-of-president-lincoln-1611567628.html",
     "https://www.ask.com/web?q=Failures+of+President+Lincoln&qsrc=2384&o=tb&l=zn",
     "www.ask.com",
     ResultPage::Verdict::Results,
     {
         "http://www.abrahamlincolnonline.org/lincoln/education/failures.htm",
         "https://www.loc.gov/resource/lprbscsm.scsm0363/",
         "https://www.forbes.com/sites/bryancollinseurope/2019/01/17/lessons-in-conquering-failure-from-abraham-lincoln/",
         "https://www.championshipcoachesnetwork.com/public/426.cfm",
         "https://www.hfcc.edu/news/2017/abraham-lincoln-brings-lessons-about-succeeding-after-failure",
         "https://www.snopes.com/fact-check/abraham-lincoln-failure/",
         "https://rjgeib.com/thoughts/friend/lincoln-failures.html",
         "https://rogerjnorton.com/Lincoln42.html",
         "https://bankerstitlemn.com/2020/04/how-abraham-lincolns-failures-can-help-your-real-estate-business/",
         "http://www.seabass.org/lincoln/failure_success.html",
     }},
    {"baidu/aql_baidu-e-eeeae-1547510808.html",
     "https://www.baidu.com/s?wd=%C3%A9%C2%98%C2%BF%C3%A9%C2%87%C2%8C%C3%A8%C2%9C%C2%98%C3%A8%C2%9B%C2%9B%C3%A6%C2%B1",
     "www.baidu.com",
     ResultPage::Verdict::Results,
     {
         "http://www.baidu.com/link?url=bXaYOx_nZgqVK51CEQcLDTcDZgfWaJZsQRANemAGQzUxV6FHo_7bVh2JgRFh6BQg",
         "http://www.baidu.com/link?url=_cFcBrzLSi6cTYzNpUKCi29ykc3dBoARvGylRxVWAvyh8SGbvvPeVFQK11VuCAPIiNztLvHOAjiPcy53M-mrXlRSg7hFw053iV6MJWitShW",
         "http://www.baidu.com/link?url=dG930Wgj8gRWERgRMXzzoYdLKnmg_y2StUnDzH5BPZq_FXTo144tf6H_Pofk2YubU1fvz7kJ48vs7vqqWCw_1_",
         "http://www.baidu.com/link?url=h_H9BIbChl41SbEXXUhIeoKo7vlcaJUtMQPKKSXQcMNo2CCe1KUFzTVSAC2lOWk7",
         "http://www.baidu.com/link?url=bQLDt5r-VYz3-_s57DWkzasJx1n2nLXAkameq0AB7UBFIi0IaINXnkBtUTPmBU__",
         "http://www.baidu.com/link?url=uzUnFQZFV5WFsmvCmIpQ9wwC5iy4DhTf-H-B0uREZR6bh9MQ7HXfVmCITxZZuH31",
         "http://www.baidu.com/link?url=bQLDt5r-VYz3-_s57DWkzcD3tc2yNdmtQetixLrlSIEi5JFAT5R7eVMsrvceG2c9p7Lb8J4X7e5wsKKrxXckkq",
         "http://www.baidu.com/link?url=2PeGq1bFMiHPWQrPaQBfEmKpvEBt4XOU6loX0VnMcj_MpctkI8zyQKx9YpG_l-OUvXuxpnfUKEJ5oVVml40E_K",
         "http://www.baidu.com/link?url=nDiIxHMMhlP6s0t4oceaH_dc4trSIH3jiKj0wq-l91LHMIf7SiHfDlfdF5BQKJLDAg7uSl3afA7pYJxJ6e2mL08fp8QgaEZ71HJuUcYUiiK",
         "http://www.baidu.com/link?url=xPiKo3ErTFnfkvTciOYWvXORxYTDDzYMfr_MyxN-DMRwUWOi1nKf6YRhRcPOIEaQ",
     }},
    {"baidu/aql_baidu-long-feng-qu-qi-quan-qi-huo-pei-xun-1642853767.html",
     "http://zhannei.baidu.com/cse/site?q=%E9%BE%99%E5%87%A4%E5%8C%BA%E6%9C%9F%E6%9D%83%E6%9C%9F%E8%B4%A7%E5%9F%B9%E8%AE%AD&p=0&cc=actunderstand.cn",
     "zhannei.baidu.com",
     ResultPage::Verdict::NoResults,
     {}},
    {"bing/aql_bing-mighty-music-1578065758.html",
     "https://www.bing.com/images/search?q=Mighty+Music&FORM=HDRSC2",
     "www.bing.com",
     ResultPage::Verdict::Results,
     {
         "https://www.youtube.com/watch?v=doyhG2jbqww",
         "http://folkways.si.edu/babatunde-olatunji/drums-of-passion-the-beat/world/music/album/smithsonian",
         "https://en.wikipedia.org/wiki/Aoi_Blink",
         "http://lambchopmobile.blogspot.com/2012/07/welcome-to-hell-black-metals-first-wave.html",
         "https://en.wikiquote.org/wiki/Noel_fielding",
         "https://www.mightyape.co.nz/product/portal-2-aperture-sentry-turret-statue/21013091",
         "http://residentadvisor.net/club.aspx?id=32136",
         "http://www.flickr.com/photos/mightyboybrian/3211185337/",
         "https://www.mightyape.co.nz/product/wreck-this-journal/20986061",
         "https://www.qed.ng/pogba-steps-out-with-girlfriend-after-birth-of-first-child/pogba-and-girlfriend-3/",
         "http://www.youtube.com/watch?v=WxC2dI30RwY",
         "https://gamebanana.com/gamefiles/6060",
         "https://en.wikipedia.org/wiki/Hejji",
         "https://www.rockinpins.com/product/woodstock-logo",
         "http://www.zimbio.com/photos/Ashley+Sky/Ashley+Sky+Hosts+Party+Las+Vegas/JeQHtHf7BKl",
         "https://www.rockinpins.com/product/def-leppard",
         "https://en.wikipedia.org/wiki/Life_of_Crime_(film)",
         "https://flashbak.com/disco-era-detritus-odds-ends-from-1979-31083/",
         "https://michaelmilton.org/2017/12/19/a-christmas-eve-order-of-worship/",
     }},
    {"bing/aql_bing-eero-pro-mesh-wifi-system-1659437763.html",
     "https://www.bing.com/search?q=eero+pro+mesh+wifi+system&FORM=QSRE6",
     "www.bing.com",
     ResultPage::Verdict::Results,
     {
         "https://www.amazon.com/eero-Home-WiFi-System-Beacon/dp/B071HHK2PN",
         "https://www.amazon.com/Amazon-eero-pro-6-3-pack/dp/B085VNCZHZ",
         "https://www.amazon.com/Eero-6-Router/dp/B085VM9ZDD",
         "https://www.amazon.com/Amazon-eero-mesh-system-Beacons/dp/B09M71XXN3",
         "https://www.bestbuy.com/site/eero-pro-mesh-wi-fi-5-system-3-eeros-2nd-generation-white/5873518.p",
         "https://www.amazon.com/Amazon-eero-mesh-WiFi-router/dp/B07DPNSW6P",
     }},
    {"brave/aql_brave-indiana-vaccine-passport-ban-1629877535.html",
     "https://search.brave.com/search?q=Indiana+vaccine+passport+ban",
     "search.brave.com",
     ResultPage::Verdict::Results,
     {
         "https://www.channele2e.com/news/covid-19-vaccine-passports-status-updates/",
         "https://ballotpedia.org/State_government_policies_about_proof-of-vaccination_(vaccine_passport)_requirements",
         "https://www.beckershospitalreview.com/digital-transformation/vaccine-passports-10-states-with-bans-limitations-green-lights.html",
         "https://www.technologyreview.com/2021/07/01/1027768/us-vaccine-passport-guide/",
         "https://thepointsguy.com/guide/state-vaccine-passports/",
         "https://www.usnews.com/news/best-states/articles/which-states-have-banned-vaccine-passports",
         "https://en.as.com/en/2021/06/03/latest_news/1622756193_791208.html",
         "https://fox59.com/indianapolitics/what-does-indianas-new-vaccine-passport-law-do/",
         "https://wgntv.com/news/what-does-indianas-new-vaccine-passport-law-do/",
         "https://www.wdrb.com/news/lawmakers-say-indianas-ban-on-government-vaccine-passports-does-not-apply-to-universities-businesses/article_ddcb37a6-bcdd-11eb-9406-733eaac0d245.html",
         "https://kwwl.com/2021/05/20/gov-reynolds-signs-bill-banning-vaccine-passports-in-iowa/",
         "https://www.chicagotribune.com/suburbs/post-tribune/ct-ptb-indiana-vaccine-passport-st-0423-20210422-24f3crcurjcedaz2ox32mu4nky-story.html",
         "https://www.wave3.com/2021/05/13/kentucky-lawmaker-takes-steps-ban-vaccine-passports/",
         "https://www.wlfi.com/content/news/Indiana-bill-approved-to-ban-government-vaccine-passports-574264301.html",
         "https://www.usnews.com/news/best-states/articles/2021-04-30/these-states-are-banning-covid-19-vaccine-requirements",
         "https://eu.desmoinesregister.com/story/news/politics/2021/05/03/covid-19-iowa-coronavirus-shot-vaccine-passports-ban-bill-why-kim-reynolds-pat-grassley/4853989001/",
         "https://www.economist.com/united-states/2021/05/01/republicans-want-to-ban-businesses-from-requiring-proof-of-vaccination",
         "https://www.mysuncoast.com/2021/04/28/vaccine-passport-ban-clears-florida-house/",
         "https://www.fox13news.com/news/florida-house-passes-bill-to-permanently-ban-covid-19-vaccine-passports",
         "https://www.nbcchicago.com/news/coronavirus/indiana-bill-approved-to-ban-government-vaccine-passports/2493837/",
     }},
    {"duckduckgo/se-scraper_duckduckgo_page1.html",
     "https://duckduckgo.com/?q=test+keyword",
     "duckduckgo.com",
     ResultPage::Verdict::Results,
     {
         "https://support.smartbear.com/testcomplete/docs/keyword-testing/index.html",
         "https://support.smartbear.com/testcomplete/docs/keyword-testing/overview.html",
         "https://en.wikipedia.org/wiki/Keyword-driven_testing",
         "https://smartbear.com/product/testcomplete/features/keyword-driven-testing/",
         "https://www.guru99.com/keyword-driven-testing.html",
         "https://www.seotesteronline.com/",
         "https://smallseotools.com/keyword-position/",
         "https://keywordtool.io/",
         "https://kwfinder.com/",
         "http://tools.seobook.com/general/keyword-density/",
     }},
    {"duckduckgo/aql_duckduckgo-warren-hunt-1635806147.html",
     "https://duckduckgo.com/?t=ffab&q=warren+hunt",
     "duckduckgo.com",
     ResultPage::Verdict::NoResults,
     {}},
    {"ecosia/aql_ecosia-what-does-god-do-to-tratorirs-1590883066.html",
     "https://www.ecosia.org/search?q=what+does+God+do+to+tratorirs&addon=chrome&addonversion=3.2.0&method=topbar",
     "www.ecosia.org",
     ResultPage::Verdict::Results,
     {
         "https://www.openbible.info/topics/traitor",
         "https://www.openbible.info/topics/traitors",
         "https://en.wikipedia.org/wiki/Traitor",
         "https://hollowknight.fandom.com/wiki/Traitor_Lord",
         "https://www.amazon.com/Gods-Traitors-Terror-Elizabethan-England/dp/0199392358",
         "https://www.kingjamesbibleonline.org/Bible-Verses-About-Traitor/",
         "https://listverse.com/2010/07/04/top-10-traitors-in-us-history/",
         "https://www.hiskingdomprophecy.com/gods-word-betrayal/",
         "https://biblereasons.com/betrayal/",
         "https://www.thefreedictionary.com/traitor",
     }},
    {"ecosia/aql_ecosia-we-will-rock-you-23yt-1587407460.html",
     "https://www.ecosia.org/search?q=We+Will+Rock+You%2523yt",
     "www.ecosia.org",
     ResultPage::Verdict::NoResults,
     {}},
    {"google/aql_google-hawaii-part-ii-lyrics-1633318830.html",
     "https://www.google.com/search?q=Hawaii+part+ii+lyrics&sa=X&ved=2ahUKEwjA74_v6arzAhVTwZ4KHfAcBCAQ1QJ6BAgFEAw",
     "www.google.com",
     ResultPage::Verdict::Results,
     {
         "https://genius.com/albums/Miracle-musical/Hawaii-part-ii",
         "https://genius.com/albums/Miracle-musical/Hawaii-part-ii-part-ii",
         "https://lyrics.az/miracle-musical/hawaii-part-ii/",
         "https://www.translateasy.com/en/album/miracle-musical-hawaii-part-ii-english-all-lyrics/2536",
         "https://tallyhall.fandom.com/wiki/Hawaii:_Part_II",
         "https://lyrics.lol/artist/963509-miracle-musical",
         "https://twitter.com/partiilyricsbot",
         "https://www.youtube.com/watch?v=7Kcg7TCB-8Q",
         "https://www.youtube.com/watch?v=veqG2Fwh_yo",
         "https://www.youtube.com/playlist?list=PLTcd3oH8q1PHcI60PDKJgER6vM7d07AG-",
     }},
    {"google/aql_google-wan-y-menon-s-and-ramaprasad-a-2009-the-paradoxical-nature-of-electronic-decision-aids-on-comparison-1614187144.html",
     "https://scholar.google.com/scholar?hl=en&q=Wan%2C+Y.%2C+Menon%2C+S.%2C+and+Ramaprasad%2C+A.+2009.+The+paradoxical+nature+of+electronic+decision+aids+on+comparison-shopping%3A+The+experiments+and+analysis.+J.+Theoret.+Appl.+Electron.+Commerce+Res.%2C+80--96.+",
     "scholar.google.com",
     ResultPage::Verdict::Blocked,
     {}},
    {"qwant/aql_qwant-neonazis-en-france-1663085614.html",
     "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3AMJrfVZ7PGdc",
     "www.qwant.com",
     ResultPage::Verdict::Results,
     {
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3AMJrfVZ7PGdc",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Ax8di410",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3ATK8AN3jrjl4",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Ax8di6vg",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3AzcWUrolGM9Y",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Ax8di1je",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Aft4B_qhRSBQ",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Ax8djkes",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3AhsLxa0ODvxA",
         "https://www.qwant.com/?client=brz-moz&t=videos&q=n%C3%A9onazis+en+France&o=0%3Ax8di2sz",
     }},
    {"qwant/aql_qwant-initialiser-debat-dadmissibilite-1645273237.html",
     "https://www.qwant.com/?q=%22Initialiser+D%C3%A9bat+d%26%2339%3Badmissibilit%C3%A9%22&t=all",
     "www.qwant.com",
     ResultPage::Verdict::NoResults,
     {}},
    {"yahoo/aql_yahoo-envious-that-biden-1652739375.html",
     "https://search.yahoo.com/search?p=envious+that+biden&ei=UTF-8&fr2=time&age=1d&btf=d&fr=sfp",
     "search.yahoo.com",
     ResultPage::Verdict::Results,
     {
         "https://www.godlikeproductions.com/forum1/message5133141/pg1",
         "https://patriotoutlook.com/bidens-2016-email-makes-this-cringe-video-between-hillary-and-jill-even-funnier",
         "https://www.washingtonexaminer.com/politics/biden-blues-new-book-says-obama-is-jealous-of-biden",
         "https://www.mediaite.com/tv/the-view-speculates-that-tucker-carlson-doesnt-like-black-and-brown-people-because-hes-envious-of-their-penises/",
         "https://www.msn.com/en-in/video/news/biden-extends-pause-on-student-loan-payments/vi-AAVXu8k",
         "https://citizenfreepress.com/breaking/whoa-saudi-state-run-tv-mocks-biden-and-kamala/",
         "https://redstate.com/nick-arama/2022/04/12/bidens-2016-email-makes-this-cringe-video-between-hillary-and-jill-even-funnier-n549250",
     }},
};
INSTANTIATE_TEST_SUITE_P(PerEngine, CopiedPages, testing::ValuesIn(kCopiedPages));

} // namespace
