#!/usr/bin/python3
"""What html5lib (Debian's python3-html5lib) reads in pages, in the text form the reader's tests
print too, so that the two can be compared line by line.

    html5lib_tokens.py tokens|links PAGES OUT

PAGES holds pages one after another, each as its length in bytes, a newline and its UTF-8 bytes;
OUT gets the answer for each page in the same framing. "tokens": the tokenizer's tokens, the text
model switched after each start tag by its name alone (as a reader without a tree does), adjacent
text joined, parse errors left out. "links": every <a href> of html5lib's tree in document order,
with its ancestors' tag, id and classes.
"""
import re
import sys

from html5lib import _tokenizer, constants, parse

TYPES = constants.tokenTypes
ESCAPES = {ord("\\"): "\\\\", ord("\t"): "\\t", ord("\n"): "\\n"}
ESCAPES.update({c: "\\x%02x" % c for c in list(range(0x20)) + [0x7F] if c not in (0x09, 0x0A)})
MODELS = {"title": "rcdataState", "textarea": "rcdataState", "style": "rawtextState", "xmp": "rawtextState",
          "iframe": "rawtextState", "noembed": "rawtextState", "noframes": "rawtextState",
          "script": "scriptDataState", "plaintext": "plaintextState"}
CHAIN_ESCAPES = dict(ESCAPES)
CHAIN_ESCAPES.update({ord("#"): "\\#", ord("."): "\\.", ord(" "): "\\x20"})
NAMESPACES = {constants.namespaces["svg"]: "svg:", constants.namespaces["mathml"]: "math:"}
BLANKS = re.compile("[ \t\n\f\r]+")


def esc(text):
    return text.translate(ESCAPES)


def tokens(text):
    out = []
    pending = []
    tokenizer = _tokenizer.HTMLTokenizer(text)
    for token in tokenizer:
        kind = token["type"]
        if kind in (TYPES["Characters"], TYPES["SpaceCharacters"]):
            pending.append(token["data"])
            continue
        if kind == TYPES["ParseError"]:
            continue
        if pending:
            out.append("T\t" + esc("".join(pending)))
            pending = []
        if kind == TYPES["StartTag"]:
            fields = ["S", esc(token["name"]), "/" if token["selfClosing"] else ""]
            for name, value in token["data"].items():
                fields += [esc(name), esc(value)]
            out.append("\t".join(fields))
            model = MODELS.get(token["name"])
            if model:
                tokenizer.state = getattr(tokenizer, model)
        elif kind == TYPES["EndTag"]:
            out.append("E\t" + esc(token["name"]))
        elif kind == TYPES["Comment"]:
            out.append("C\t" + esc(token["data"]))
        elif kind == TYPES["Doctype"]:
            ids = ["~" if token[k] is None else "=" + esc(token[k]) for k in ("publicId", "systemId")]
            out.append("\t".join(["D", esc(token["name"] or "")] + ids + ["" if token["correct"] else "quirks"]))
    if pending:
        out.append("T\t" + esc("".join(pending)))
    return out


def element(node):
    tag = node.tag
    if tag.startswith("{"):
        space, _, tag = tag[1:].partition("}")
        tag = NAMESPACES.get(space, "?:") + tag
    text = tag.translate(CHAIN_ESCAPES)
    if "id" in node.attrib:
        text += "#" + node.attrib["id"].translate(CHAIN_ESCAPES)
    for name in BLANKS.split(node.attrib.get("class", "")):
        if name:
            text += "." + name.translate(CHAIN_ESCAPES)
    return text


def links(text):
    out = []
    root = parse(text, treebuilder="etree", namespaceHTMLElements=False)

    def walk(node, chain):
        if not isinstance(node.tag, str):
            return
        if node.tag == "a" and "href" in node.attrib:
            out.append("\t".join(["A", esc(node.attrib["href"])] + chain))
        inner = chain + [element(node)]
        for child in node:
            walk(child, inner)

    walk(root, [])
    return out


def main():
    mode, pages, answers = sys.argv[1:4]
    read = tokens if mode == "tokens" else links
    with open(pages, "rb") as f:
        data = f.read()
    at = 0
    with open(answers, "wb") as out:
        while at < len(data):
            newline = data.index(b"\n", at)
            size = int(data[at:newline])
            page = data[newline + 1:newline + 1 + size].decode("utf-8")
            at = newline + 1 + size
            answer = "".join(line + "\n" for line in read(page)).encode("utf-8")
            out.write(b"%d\n" % len(answer) + answer)


if __name__ == "__main__":
    main()
