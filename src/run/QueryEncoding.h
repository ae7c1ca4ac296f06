#pragma once

#include <QString>

// Percent-encodes the eight characters that would change the meaning of a query
// string (+ - & * . = ? @) and every control character; everything else is kept.
QString EncodeQuery(const QString &term);

// The term as it goes into the URL templates: EncodeQuery, then every space as "+".
QString encodedQueryFor(const QString &term);
