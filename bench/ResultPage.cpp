/*
 * Builds a German result page that depends on nothing but its arguments, so equal calls give equal
 * bytes. resultPage fixes head and tail first, adds numbered entries while the next one still
 * fits, and fills the gap before the tail with newlines.
 */
#include "ResultPage.h"

#include <algorithm>

namespace {

const char *const kWords[] = {"Gartenbau", "Landschaftsbau", "Pflanzen", "Rasen",   "Teich",    "Zaun",
                              "Pflaster",  "Baumschule",     "Stauden",  "Brunnen", "Terrasse", "Hecken"};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

QByteArray entry(int n, const QByteArray &host)
{
    const QByteArray number = QByteArray::number(n);
    const QByteArray a = kWords[n % kWordCount];
    // The two indices differ by 6n + 3, which is odd and so never a multiple of 12: a and b are
    // always different words. For n = 1 they are "Landschaftsbau" and "Terrasse" (index 10).
    const QByteArray b = kWords[(n * 7 + 3) % kWordCount];
    const QByteArray path = "/" + b.toLower() + "/seite" + number + ".html";
    return "<p class=\"g\"><a href=\"http://" + host + path + "\" onmousedown=\"return clk(this,'res','" + number
           + "')\">" + a + " und " + b + " - <b>Gartenbau</b> " + number + "</a><br>\n<font size=-1>" + a + ", " + b
           + " und mehr: Ihr Fachbetrieb f\xfcr <b>Gartenbau</b> in der Region. Beratung, Planung, Pflege "
           + "...<br>\n<span class=a>" + host + path + " - " + QByteArray::number(4 + n % 37) + "k - </span>"
           + "<a class=fl href=\"/search?q=cache:" + number + ":" + host + path + "+Gartenbau\">Im Cache</a> - "
           + "<a class=fl href=\"/search?q=related:" + host + path + "\">\xc4hnliche Seiten</a></font></p>\n";
}

} // namespace

QByteArray resultPage(qsizetype size, const QByteArray &address)
{
    const QByteArray head = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                            "charset=ISO-8859-1\"><title>Gartenbau - Suchergebnisse</title></head>\n"
                            "<body bgcolor=#ffffff><table width=100%><tr><td><font size=-1>Ergebnisse <b>1</b> "
                            "- <b>10</b> von ungef\xe4hr <b>1.230.000</b> f\xfcr <b>Gartenbau</b></font></td></tr>"
                            "</table>\n";
    // Built before the loop so that its length, including the address's entry, is already
    // reserved.
    const QByteArray tail = (address.isEmpty() ? QByteArray() : entry(0, address)) + "</body></html>\n";
    QByteArray page;
    page.reserve(size);
    page += head;
    for (int n = 1;; ++n) {
        // 12 and 997 share no factor, so a host name first repeats after 11964 entries.
        const QByteArray host = "www." + QByteArray(kWords[n % kWordCount]).toLower() + "-"
                                + QByteArray::number(n % 997) + ".de";
        const QByteArray next = entry(n, host);
        if (page.size() + next.size() + tail.size() > size)
            break;
        page += next;
    }
    // When head and tail alone exceed size, the padding is clamped to zero and the final left()
    // cuts the page's end, which can lose the address.
    page += QByteArray(std::max<qsizetype>(size - page.size() - tail.size(), 0), '\n');
    page += tail;
    return page.left(size);
}
