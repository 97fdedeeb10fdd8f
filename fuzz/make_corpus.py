#!/usr/bin/env python3
"""Writes the seed corpus of the comparison fuzzer to fuzz/corpus (see ComparisonFuzzer.cpp for
the input encoding: option bits, tab width, file A, "<<B>>", file B, then "<<B>>" and the steps on
the composite), and that of the merge fuzzer to fuzz/merge-corpus (MergeFuzzer.cpp: option bits,
the base, "<<B>>", file A, "<<B>>", file B)."""
import os

LEADING, TRAILING, ALL, CASE, INTERLEAVE, LEADING_2 = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20
NULL_A, NULL_B = 0x40, 0x80  # the file is /dev/null


def seed(options, tab, a, b):
    return bytes([options, tab & 0xFF]) + a + b"<<B>>" + b


# Step operations (ComparisonFuzzer.cpp): include 0-3, exclude 4-7, toggle 8-9, mark 10-12,
# unmark 13-15 (each block, line, then file A, file B or all), add lines 16, edit a line 17,
# undo 18, redo 19.
INC_BLOCK, INC_LINE, INC_A, INC_B, EXC_BLOCK, EXC_LINE, EXC_A, EXC_B = range(8)
TOG_BLOCK, TOG_LINE, MARK_BLOCK, MARK_LINE, MARK_ALL, UNMARK_BLOCK, UNMARK_LINE, UNMARK_ALL = \
    range(8, 16)
ADD, EDIT, UNDO, REDO = 16, 17, 18, 19
SHOWN = 0x20  # excluded lines shown during the step


def step(op, position=0, rows_above=0, text=None):
    """One step on the line at displayed position `position` (0-based), `rows_above` rows below
    the view's top; `text` for add and edit."""
    data = bytes([op, position >> 8 & 0xFF, position & 0xFF, rows_above])
    if text is not None:
        data += bytes([len(text)]) + text
    return data


def with_steps(data, *steps):
    return data + b"<<B>>" + b"".join(steps)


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
    "long-lines-shared-start": seed(TRAILING, 4,
                                    lines(*[b"p" * 600 + b"%d" % i for i in range(20)]),
                                    lines(*[b"p" * 600 + b"%d " % i for i in range(0, 20, 3)])
                                    + b"p" * 600),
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
    "empty-both": seed(0, 4, b"", b""),
    "dev-null-a": seed(NULL_A, 4, b"", lines(b"int main()", b"{", b"}")),
    "dev-null-both": seed(NULL_A | NULL_B, 4, b"ignored\n", b"ignored\n"),
    "steps-no-lines": with_steps(
        seed(NULL_B, 4, lines(b"a", b"b", b"c"), b""),
        step(EXC_A, 0), step(INC_LINE | SHOWN, 1), step(UNDO), step(ADD, 0, 0, b"n\n"),
        step(TOG_BLOCK, 1), step(UNDO), step(UNDO), step(REDO)),
    "steps-empty-composite": with_steps(
        seed(0, 4, b"", b"\x1a"),
        step(EXC_BLOCK, 0), step(ADD, 0, 0, b"x\ny"), step(EDIT, 1, 0, b"z"), step(MARK_ALL),
        step(UNDO), step(UNDO), step(EXC_LINE), step(REDO)),
    "steps-reserved": seed(0, 4, b"a\nb\n", b"b\nc\n") + b"<<B>>" + b"\x00\x01\x02",
    "steps-exclude-blocks": with_steps(
        seed(0, 4, lines(b"a", b"m", b"n", b"b", b"o"), lines(b"m", b"n", b"c", b"o", b"d")),
        step(EXC_BLOCK, 1, 1), step(TOG_LINE, 2, 0), step(EXC_B, 0), step(INC_BLOCK | SHOWN, 3),
        step(TOG_BLOCK, 0), step(EXC_A, 2, 2), step(INC_A | SHOWN, 1), step(INC_B, 4)),
    "steps-hide-all": with_steps(
        seed(0, 4, lines(b"a", b"b"), lines(b"c")),
        step(EXC_LINE, 0), step(EXC_LINE, 0), step(EXC_LINE, 0), step(MARK_LINE, 0),
        step(ADD, 0, 0, b"n\r\n"), step(TOG_LINE | SHOWN, 1), step(INC_A, 0)),
    "steps-mark": with_steps(
        seed(INTERLEAVE, 4, lines(b"p", b"a", b"b", b"q", b"c"), lines(b"c", b"r", b"a", b"b")),
        step(MARK_BLOCK, 2, 1), step(EXC_BLOCK, 2), step(MARK_ALL), step(UNMARK_BLOCK | SHOWN, 2),
        step(UNMARK_LINE, 0), step(EXC_LINE, 1), step(MARK_LINE | SHOWN, 1), step(UNMARK_ALL)),
    "steps-add-lines": with_steps(
        seed(0, 4, b"a\r\nb\n", b"a\r\nc"),
        step(ADD, 0, 0, b"x"), step(ADD, 1, 0, b"y\nz"), step(ADD, 5, 0, b"\r\r\n"),
        step(EXC_LINE, 2), step(ADD, 2, 1, b"\0w")),
    "steps-no-line-end": with_steps(
        seed(0, 4, b"one\r\ntwo", b"three\nfour"),
        step(EXC_LINE, 0), step(ADD, 1, 0, b"five"), step(EDIT, 2, 0, b"6"), step(EXC_B, 0)),
    "steps-cr-runs": with_steps(
        seed(0, 4, b"a\r\r\rb\n\r\r\n\rc\n\r", b"a\rb\n\r\n c\r\r\n"),
        step(EDIT, 0, 0, b"q"), step(EDIT, 1, 0, b""), step(TOG_BLOCK, 3), step(ADD, 4, 0, b"\r")),
    "steps-edit": with_steps(
        seed(0, 4, lines(b"a", b"same", b"b"), lines(b"c", b"same", b"d")),
        step(MARK_LINE, 1), step(EXC_LINE, 1), step(EDIT | SHOWN, 1, 0, b"new"),
        step(EDIT, 0, 0, b"a\x00"), step(UNMARK_ALL)),
    "steps-ctrl-z-added": with_steps(
        seed(0, 4, b"a\nb", b"a\nc\r\n"),
        step(ADD, 0, 0, b"x\x1ay\nz"), step(ADD, 2, 0, b"\x1a"), step(EDIT, 1, 0, b"e\x1a"),
        step(MARK_ALL), step(EXC_BLOCK, 3)),
    "steps-undo-redo": with_steps(
        seed(0, 4, lines(b"a", b"m", b"n", b"b", b"o"), lines(b"m", b"n", b"c", b"o", b"d")),
        step(EXC_BLOCK, 1), step(ADD, 2, 0, b"x\ny"), step(MARK_LINE | SHOWN, 3), step(UNDO),
        step(EDIT | SHOWN, 1, 0, b"e"), step(UNDO), step(UNDO), step(REDO), step(EXC_A, 0),
        step(UNDO), step(UNDO), step(UNDO), step(REDO), step(REDO), step(REDO)),
    "steps-undo-hidden": with_steps(
        seed(0, 4, lines(b"a", b"b"), lines(b"c")),
        step(EXC_LINE, 0), step(EXC_LINE, 0), step(EXC_LINE, 0), step(ADD, 0, 0, b"n"),
        step(UNDO), step(UNDO), step(REDO), step(MARK_ALL), step(REDO), step(UNDO), step(UNDO),
        step(UNDO), step(UNDO), step(REDO)),
}

NULL_BASE = 0x20  # merge fuzzer: the base is /dev/null (NULL_A, NULL_B as above)


def merge_seed(options, base, a, b):
    return bytes([options]) + base + b"<<B>>" + a + b"<<B>>" + b


ABC = lines(b"a", b"b", b"m1", b"m2", b"c", b"d", b"e", b"f", b"g", b"h")
MERGE_SEEDS = {
    "apart": merge_seed(0, ABC, ABC.replace(b"a\n", b"A\n"), ABC.replace(b"h\n", b"H\n")),
    "same-place": merge_seed(0, ABC, ABC.replace(b"c\n", b"C1\n"), ABC.replace(b"c\n", b"C2\n")),
    "both-moved-apart": merge_seed(0, lines(*b"a b c m1 m2 d e f g h i j".split()),
                                   lines(*b"m1 m2 a b c d e f g h i j".split()),
                                   lines(*b"a b c d e f g h i j m1 m2".split())),
    "both-moved-near": merge_seed(0, lines(*b"a b m1 m2 c d e f g h i j".split()),
                                  lines(*b"a b c d e f g m1 m2 h i j".split()),
                                  lines(*b"a b c d e f m1 m2 g h i j".split())),
    "both-moved-other-way": merge_seed(0, lines(*b"a b c d e m1 m2 m3 z".split()),
                                       lines(*b"a b c m1 m2 m3 d e z".split()),
                                       lines(*b"a m1 m2 m3 b c d e z".split())),
    "moved-and-deleted": merge_seed(0, lines(*b"a b m1 m2 c d e f g".split()),
                                    lines(*b"a b c d e f m1 m2 g".split()),
                                    lines(*b"a b c d e f g".split())),
    "crlf-side": merge_seed(0, ABC, ABC, ABC.replace(b"\n", b"\r\n")),
    "blanks-ignored": merge_seed(ALL | TRAILING, ABC, ABC.replace(b"c\n", b"c  \n"),
                                 ABC.replace(b"d\n", b" d\n")),
    "no-final-line-end": merge_seed(0, b"p\nq\nr", b"p\nq\nr\n", b"P\nq\nr"),
    "empty-base": merge_seed(0, b"", lines(b"p", b"x", b"r"), lines(b"p", b"y", b"r")),
    "dev-null-base": merge_seed(NULL_BASE, b"", lines(b"p", b"q"), lines(b"p", b"q")),
    "binary-base": merge_seed(0, b"\0\x01\xff\n\0p\nq\n", lines(b"p", b"q"), lines(b"p", b"r")),
    "repeated-lines": merge_seed(INTERLEAVE, lines(b"{", b"a", b"}", b"", b"{", b"b", b"}"),
                                 lines(b"{", b"a", b"}", b"", b"{", b"B", b"}"),
                                 lines(b"{", b"a", b"}", b"", b"", b"{", b"b", b"}", b"}")),
    "long-lines": merge_seed(0, lines(b"p", b"x" * 600, b"q"), lines(b"p", b"x" * 600, b"Q"),
                             lines(b"P", b"x" * 599 + b"y", b"q")),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for folder, seeds in (("corpus", SEEDS), ("merge-corpus", MERGE_SEEDS)):
        out = os.path.join(here, folder)
        os.makedirs(out, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
