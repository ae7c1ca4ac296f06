#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// The reader's tokens and links in the text form tests/results/html5lib_tokens.py prints for
// html5lib, one line each, so that the two compare line by line.
namespace ReaderText {

// Tokens: "S\tname\t/\tattr\tvalue...", "E\tname", "T\ttext" (a run of text joined), "C\tcomment",
// "D\tname\t=public or ~\t=system or ~\tquirks"; the text model switched by the tag's name alone.
std::string tokens(std::string_view page);

// Links: "A\thref\tancestor..." with each ancestor as tag#id.class.class, the root first.
std::string links(std::string_view page);

// What html5lib reads in each page ("tokens" or "links"), in one run of python3 for all of them;
// empty with why in failure when it could not run.
std::vector<std::string> html5lib(const char *mode, const std::vector<std::string> &pages, QString &failure);

} // namespace ReaderText
