#!/usr/bin/env python3
"""Writes the seed corpus of the comparison fuzzer to fuzz/corpus (see ComparisonFuzzer.cpp for
the input encoding: option bits, tab width, file A, "<<B>>", file B)."""
import os

LEADING, TRAILING, ALL, CASE, INTERLEAVE, LEADING_2 = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20


def seed(options, tab, a, b):
    return bytes([options, tab & 0xFF]) + a + b"<<B>>" + b


def lines(*texts):
    return b"".join(t + b"\n" for t in texts)


SEEDS = {
    "cr-runs": seed(0, 4, b"a\r\r\rb\n\r\r\n\rc\n\r", b"a\rb\n\r\n c\r\r\n"),
    "cr-runs-trailing": seed(TRAILING, 4, b"x \r\n\r\r\ny\r", b"x\n\ny \r\r"),
    "ctrl-z-inside": seed(0, 4, b"x\ny\x1az\nw\n", b"x\ny\nz\n\x1a\x1a"),
    "ctrl-z-line-start": seed(ALL, 4, b"k\n\x1a\n", b"k\x1a"),
    "no-final-line-end": seed(0, 4, b"one\ntwo\nend", b"one\ntwo\nend\n"),
    "no-final-line-end-trailing": seed(TRAILING, 4, b"one\ntwo\nend", b"one\ntwo\nend\n"),
    "nul-bytes": seed(0, 4, b"a\0b\n\0\n\0\0\n", b"a\0b\n\0\0\n\n\0"),
    "nul-bytes-all-blanks": seed(ALL, 4, b"a\0b\n\0\n\0\0\n", b"ab\n\n \0 \n"),
    "long-lines": seed(0, 8, b"x" * 600 + b"1\nshort\n" + b"\t" * 70 + b"\n",
                       b"x" * 600 + b"2\nshort\n" + b"y" * 520),
    "long-lines-cr": seed(CASE, 1, b"\r" + b"s" * 511 + b"ax\n", b"s" * 511 + b"Ay\n"),
    "blank-only-lines": seed(LEADING | TRAILING, 4, b" \n\t\n\n  \t \n\x0b\n", b"\n \n\t\t\n"),
    "blank-only-all": seed(ALL, 4, b" \n\t\n\n  \t \n", b"\n\r\n\x01\x02\n"),
    "leading-two": seed(LEADING_2, 4, lines(b"  foo", b"foo"), lines(b"foo", b"  foo")),
    "repeated-runs": seed(0, 4, b"r\n" * 200 + b"m\n" + b"r\n" * 100,
                          b"r\n" * 150 + b"x\n" + b"r\n" * 180),
    "repeated-runs-interleave": seed(INTERLEAVE, 4, b"r\n" * 40 + b"u\nv\n" + b"r\n" * 10,
                                     b"w\n" + b"r\n" * 60 + b"z\n"),
    "moved-blocks": seed(0, 4, lines(b"a", b"b", b"c", b"d"), lines(b"c", b"d", b"a", b"b")),
    "moved-blocks-interleave": seed(INTERLEAVE, 4, lines(b"p", b"a", b"b", b"q", b"c"),
                                    lines(b"c", b"r", b"a", b"b", b"s", b"t")),
    "case": seed(LEADING, 4, lines(b"  Foo", b"BAR", b"baz"), lines(b"foo", b"bar", b"BAZ")),
    "case-sensitive": seed(CASE | LEADING, 4, lines(b"  Foo", b"BAR"), lines(b"foo", b"BAR")),
    "colliding-hashes": seed(0, 4, lines(b"x = 11 + 60", b"a line 11", b"end"),
                             lines(b"x = 60 + 11", b"b line 60", b"end")),
    "tabs-negative": seed(0, -128, b"\t\tx\n\t\n", b"\t\tx\ny\n"),
    "tabs-huge": seed(0, 127, b"\t\t\n", b"a\n"),
    "empty-a": seed(0, 4, b"", b"b\n"),
    "empty-b": seed(0, 4, b"a\n\x1a", b"\x1ab\n"),
    "steps-reserved": seed(0, 4, b"a\nb\n", b"b\nc\n") + b"<<B>>" + b"\x00\x01\x02",
}

if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
