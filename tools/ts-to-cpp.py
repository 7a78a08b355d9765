#!/usr/bin/env python3
"""Writes the English texts of a Qt translation source (.ts) as a C++ table for the layers that
link no Qt: the report command's human report and its messages speak English from the same
translations/quelbrin_en.ts that lrelease compiles for the window.

    ts-to-cpp.py INPUT.ts OUTPUT.cpp

The table holds every finished translation, sorted by the source text's UTF-8 bytes (the order
of std::string_view's comparison), for a binary search.
"""
import sys
import xml.etree.ElementTree as ET


def literal(text):
    """A C++ string literal of text's UTF-8 bytes: printable ASCII as it is, the rest octal."""
    out = ['"']
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\?':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def main():
    source_path, output_path = sys.argv[1], sys.argv[2]
    pairs = {}
    for message in ET.parse(source_path).getroot().iter("message"):
        if len(message.findall("source")) != 1 or len(message.findall("translation")) != 1:
            # lrelease would take one pair and drop the other without a word.
            sys.exit("%s: a message with other than one source and one translation: %r"
                     % (source_path, [s.text for s in message.findall("source")]))
        source = message.findtext("source") or ""
        translation = message.find("translation")
        if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
            continue
        english = translation.text or ""
        if not source or not english:
            continue
        if pairs.get(source, english) != english:
            sys.exit("%s: two translations of %r" % (source_path, source))
        pairs[source] = english
    rows = sorted(pairs.items(), key=lambda pair: pair[0].encode("utf-8"))
    lines = [
        "// Made by tools/ts-to-cpp.py from translations/quelbrin_en.ts when the program is built.",
        '#include "report/EnglishTexts.h"',
        "",
        "namespace quelbrin::res {",
        "",
        "const EnglishText kEnglishTexts[] = {",
    ]
    lines += ["    {%s, %s}," % (literal(s), literal(e)) for s, e in rows]
    lines += ["};", "const std::size_t kEnglishTextCount = %d;" % len(rows), "",
              "}  // namespace quelbrin::res", ""]
    text = "\n".join(lines)
    try:
        with open(output_path, encoding="utf-8") as existing:
            if existing.read() == text:
                return  # unchanged: nothing is rebuilt
    except OSError:
        pass
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
