#!/usr/bin/python3
"""What html5lib (Debian's python3-html5lib) reads in pages, in the text form the reader's tests
print too, so that the two can be compared line by line.

    html5lib_tokens.py tokens|links|read-links PAGES OUT

PAGES holds pages one after another, each as its length in bytes, a newline and its UTF-8 bytes;
OUT gets the answer for each page in the same framing. "tokens": the tokenizer's tokens, the text
model switched after each start tag by its name alone (as a reader without a tree does), adjacent
text joined, parse errors left out. "links": every <a href> of html5lib's tree in document order,
with its ancestors' tag, id and classes. "read-links": the same, but each link with its ancestors
as they stood once the token that placed it was built into the tree, in the order they were
placed: what a reader that keeps no tree can know, since the tree builder may later move an
element it has placed (the adoption agency, foster parenting) or give <body> more attributes.
"""
import re
import sys

from html5lib import HTMLParser, _tokenizer, constants, getTreeBuilder, parse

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


def element(tag, attributes):
    if tag.startswith("{"):
        space, _, tag = tag[1:].partition("}")
        tag = NAMESPACES.get(space, "?:") + tag
    text = tag.translate(CHAIN_ESCAPES)
    if "id" in attributes:
        text += "#" + attributes["id"].translate(CHAIN_ESCAPES)
    for name in BLANKS.split(attributes.get("class", "")):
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
        inner = chain + [element(node.tag, node.attrib)]
        for child in node:
            walk(child, inner)

    walk(root, [])
    return out


TREE = getTreeBuilder("etree")
placed = []
seen = {}  # id to node: holding the node keeps its id from being given to a later one
out_read = []


def place(node):
    if getattr(node, "_name", None) == "a" and id(node) not in seen and node.namespace in (None, constants.namespaces["html"]):
        seen[id(node)] = node
        placed.append(node)


def note_placed():
    for node in placed:
        if "href" not in node.attributes:
            continue
        chain = []
        parent = node.parent
        while parent is not None and parent.name != "DOCUMENT_ROOT":
            chain.append(element(parent._element.tag, parent.attributes))
            parent = parent.parent
        out_read.append("\t".join(["A", esc(node.attributes["href"])] + chain[::-1]))
    del placed[:]


def read_links(text):
    append_child = TREE.elementClass.appendChild
    insert_before = TREE.elementClass.insertBefore
    tokens_of = _tokenizer.HTMLTokenizer.__iter__

    def appended(self, node):
        append_child(self, node)
        place(node)

    def inserted(self, node, ref):
        insert_before(self, node, ref)
        place(node)

    def each_token(self):
        # The tree builder has built the last token in when it asks for the next one.
        for token in tokens_of(self):
            note_placed()
            yield token
        note_placed()

    TREE.elementClass.appendChild = appended
    TREE.elementClass.insertBefore = inserted
    _tokenizer.HTMLTokenizer.__iter__ = each_token
    try:
        del out_read[:]
        seen.clear()
        HTMLParser(tree=TREE, namespaceHTMLElements=False).parse(text)
        note_placed()
        return list(out_read)
    finally:
        TREE.elementClass.appendChild = append_child
        TREE.elementClass.insertBefore = insert_before
        _tokenizer.HTMLTokenizer.__iter__ = tokens_of


def main():
    mode, pages, answers = sys.argv[1:4]
    read = {"tokens": tokens, "links": links, "read-links": read_links}[mode]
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
