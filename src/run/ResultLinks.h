#pragma once

#include "model/LinkList.h"
#include "model/PageVerdict.h"
#include "model/TermCharset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

struct ResultRule;

// The result links of an answer, in the order of the page: the href of each <a> in the tree an
// HTML5 browser builds (one without scripts), character references decoded, resolved against
// the job's address. Links to the engine's own host and its subdomains are its navigation,
// paging and ads and are left out, unless one carries an
// absolute http(s):// address in a query parameter (a redirect link), which then counts as
// that address: left out in turn where it is the engine's own. The domain one label above the
// engine's host is the engine's too ("suche.example" for "html.suche.example"), unless the
// public suffix list names it a suffix ("de" above "google.de"). A link that repeats the one
// before counts once. Links are bytes in the page's own character set, so that they are tested
// for the address the way the whole answer is.
namespace ResultLinks {

// The result links of answer. engineHost is the engine's search host (its page 1); charset
// says how the page's bytes are read: UTF-8 for Utf8 (each byte outside a valid UTF-8 sequence
// read as U+FFFD), Windows-1252 for every other. Reading ends early, with the links so far, once
// stop (when given) returns true; it is asked at every element. Throws std::bad_alloc where memory
// runs out, once the reader's own memory is given back. Safe on any thread.
LinkList take(const QByteArray &answer, const QString &jobUrl, const QString &engineHost, TermCharset charset,
              const std::function<bool()> &stop = {});

// The body of answer in UTF-8, for the page reader of the result rules: the final answer's body,
// de-chunked where its head says so, read as UTF-8 for Utf8 (each byte outside a valid UTF-8
// sequence as U+FFFD) and as Windows-1252 for every other; empty for an error answer. A body that
// needs no change shares answer's bytes: it holds while answer lives.
QByteArray bodyInUtf8(const QByteArray &answer, TermCharset charset);

// What a result rule reads from an answer: its organic results' addresses in page order and the
// page's other links, resolved and unwrapped, both in UTF-8, and the verdict.
struct RuledLinks {
    LinkList results;
    PageVerdict verdict = PageVerdict::Results;
    LinkList others;
};

// The answer's body (bodyInUtf8) read with rule; stop and std::bad_alloc as for take. Safe on any
// thread.
RuledLinks takeWithRule(const QByteArray &answer, const QString &jobUrl, TermCharset charset, const ResultRule &rule,
                        const std::function<bool()> &stop = {});

// ref read against base as a browser would (RFC 3986): an absolute address stays as it is,
// "//host/..." takes the base's scheme, "/path", "?query" and relative paths take the rest.
QByteArray resolved(const QByteArray &base, const QByteArray &ref);

} // namespace ResultLinks
