#pragma once

// How an engine row wants the search term's characters beyond ASCII.
enum class TermCharset {
    // Left as characters; they leave as single bytes of the code page at the socket,
    // unescaped. The built-in rows have always asked this way.
    CodePageText,
    // Each character as its byte of Windows-1252, written %XX.
    Windows1252,
    // Each character as its UTF-8 bytes, each written %XX.
    Utf8,
};
