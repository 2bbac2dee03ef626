#!/usr/bin/env python3
"""Writes the seed inputs of the text, transform, rules and decode fuzz targets.

The targets read their input with FuzzedDataProvider: strings from the front,
numbers from the back. The helpers below lay the fields out that way, so the
seeds are readable here and can be remade after a change of the layout:
    python3 fuzz/make_seeds.py
Bytes 0x01..0x1F other than TAB, LF and CR stand for the tokens of
hostile_text.h (0x01 á, 0x02 Á, 0x12 ×, 0x13 ÷, 0x1D a surrogate, ...);
0x7F and two bytes stand for a string of the built-in vocabulary.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.front = b""
        self.back = []  # bytes in the order the target consumes them

    def string(self, s):  # ConsumeRandomLengthString
        self.front += s.replace(b"\\", b"\\\\") + b"\\x"
        return self

    def byte(self, b):  # one byte from the back (ConsumeIntegral<uint8_t>, small ranges)
        self.back.append(b & 0xFF)
        return self

    def u32(self, v):  # ConsumeIntegral<uint32_t>: the last byte is the most significant
        for k in range(4):
            self.back.append((v >> (8 * (3 - k))) & 0xFF)
        return self

    def data(self, text):
        return self.front + text + bytes(reversed(self.back))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def text_seed(name, flags, pattern, replacement, text, slice_at=0, slice_size=0):
    seed = Seed().byte(flags).string(pattern).string(replacement)
    seed.byte(slice_at >> 8).byte(slice_at).byte(slice_size)
    write("text", name, seed.data(text))


# fuzz_text flags: 1 hostile tokens, 2 pattern sliced from the text, 4 first only,
# 8 the slice's flipped characters go to capitals.
u = str.encode
text_seed("czech-every", 0, u("kv"), u("q"), u("Kvak KVAK kvák, kvě\r\nkv"))
text_seed("czech-first-only", 4, u("š"), u("sh"), u("Škola šňůra ŠŠ"))
text_seed("accents-differ", 0, u("a"), u("aaa"), u("a á A Á ä Ä"))
text_seed("times-and-divide", 0, u("×"), u("x"), u("× ÷ × ÷ ß µ ø Ø ÿ Ÿ"))
text_seed("invalid-bytes", 0, b"\xC3", b"?",
          b"\xC3\xC3\xA1\x80\xE2\x82 \xED\xA0\x80 \xC0\xAF\xF4\x90\x80\x80\xC3")
text_seed("emoji-and-nul", 4, u("😀"), b"\0", u("a😀b\0😀\r\n"))
text_seed("delete", 0, u("ye"), b"", u("Shkola ye hustaaa YE"))
text_seed("hostile-sliced", 3, b"", b"\x12", bytes(range(1, 32)) + b"abc", 0x1234, 4)
text_seed("hostile-sliced-capitals", 11, b"", b"\x13",
          b"\x01\x02\x05\x06\x12\x13\x18\x19\x1a\x1b\x1c\x1d" * 3, 0x0305, 3)


def transform_seed(name, flags, n_pick, m_pick, seed, text, rows=None, free=0,
                   smileys=(), babble=(), chunking=0x9E3779B3):
    s = Seed().byte(flags).byte(n_pick).byte(m_pick).u32(seed).u32(chunking)
    if rows is not None:
        s.byte(len(rows)).byte(free)
        for pattern, replacement, chance_pick in rows:
            s.string(pattern).string(replacement).byte(chance_pick)
        for phrases in (smileys, babble):
            s.byte(len(phrases))
            for phrase in phrases:
                s.string(phrase)
    write("transform" if flags & BUILTIN else "rules", name, s.data(text))


# fuzz_transform and fuzz_rules flags: 1 built-in vocabulary (its seeds go to
# transform/, the others to rules/), bits 1-2 case mode (0 off,
# 1 alternating, 2 random), 8 rules, 16 smiley, 32 babble. N and M picks:
# 0 -> 4, 1 -> 2, 3 -> 0, 4 -> -1, 8 -> -2^31, 9 -> 2^31-1. Chance picks:
# 0 -> 0, 1 -> 1, 2 -> 2, 3 -> 3, 4 -> 255. The chunking's low three bits pick
# the longest chunk the streams get (0 -> 1 byte, 3 -> 5, 6 -> 4096).
# 64 keeps links.
BUILTIN, ALTERNATING, RANDOM, RULES, SMILEY, BABBLE, LINKS = 1, 2, 4, 8, 16, 32, 64
ALL = RULES | SMILEY | BABBLE
czech = u("Ahoj světe! Kvak, kvák. Proč ne? Škola je hustá, že jo.\r\n"
          "Já nevím, co chceš; vždyť je to jedno. Čau!\n")
chat = u("Shkola ye hustaaa :-) XD. Wole, czo chczesh? Nevim!!! Cau\r\n")
transform_seed("czech-alternating", BUILTIN | ALTERNATING | ALL, 0, 1, 1, czech)
transform_seed("czech-random", BUILTIN | RANDOM | ALL, 0, 1, 77, czech, chunking=0x1000)
transform_seed("chat-random-case", BUILTIN | RANDOM | ALL, 0, 1, 5, chat)
transform_seed("chat-case-off", BUILTIN | RULES, 0, 1, 5, chat, chunking=0x2006)
transform_seed("modulus-zero", BUILTIN | RANDOM | ALL, 0, 3, 9, u("a"))
transform_seed("modulus-zero-empty", BUILTIN | RANDOM | ALL, 0, 3, 9, b"")
transform_seed("extreme-numbers", BUILTIN | RANDOM | ALL, 8, 9, 0xFFFFFFFF, czech)
transform_seed("minus-one", BUILTIN | RANDOM | RULES, 4, 4, 3, chat)
transform_seed("vocabulary-pieces", BUILTIN | ALTERNATING | ALL, 0, 1, 42,
               b"\x7f\x00\x10 \x7f\x01\x22\n\x7f\x02\x33\x7f\x03\x44 \x01\x12\x13\r\n")
transform_seed("hostile-bytes", BUILTIN | RANDOM | ALL, 0, 1, 8,
               b"\xC3\x97\xC3\xB7 \xC4\x8D\xC4 \x8D\xE2\x82\xAC\xED\xA0\x80\xC0\xAF\r\r\n\n\0v")
transform_seed("small-table", ALTERNATING | ALL, 0, 1, 3,
               b"Kvak \x01\x02 \x12\x13 kv\r\n\0\x1d kvkv",
               rows=[(b"kv", b"q", 1), (b"\x01", b"\x02\x02", 2), (b"\x12", b"\x13", 0)],
               free=1, smileys=[b" :)"], babble=[b"\x1f"])
transform_seed("small-table-line-breaks", RANDOM | ALL, 0, 1, 11,
               b"ab\nab\r\nba\n\nab",
               rows=[(b"b\n", b"\r", 1), (b"", b"zz", 2), (b"a", b"b\n", 3), (b"\n", b"", 4)],
               free=2, smileys=[b"", b"\n"], babble=[b" A\x01"])
transform_seed("small-table-chain", RULES, 0, 1, 0, b"aaa\x01\x01\x02 \xC3\xA1\xC3",
               rows=[(b"a", b"\xC3", 1), (b"\xC3\xA1", b"a", 1), (b"\xA1", b"x", 1)])
transform_seed("small-table-random-case", RANDOM | ALL, 8, 4, 0xDEADBEEF,
               b"\x05\x06\x07\x08 \x12\x13\x14\x15\x16\x17\x18\x19 aA\r\n",
               rows=[(b"\x05", b"\x06\x1d", 2), (b"\x16", b"\x17", 1), (b"\x18", b"", 255)],
               smileys=[b"\x1a", b" :-P"], babble=[b"\x1b", b"\x1c", b"\x1e"])
transform_seed("small-table-modulus-zero", RANDOM | ALL, 0, 3, 1, b"\x01",
               rows=[(b"\x01", b"", 1)], smileys=[b""], babble=[b""])
links = u("Kvak, viz https://www.idnes.cz/zpravy/volby-2025.A250101_jkl?q=(a)). "
          "„www.seznam.cz“ napiš na jana.novakova@seznam.cz. @vole_v, mailto:Kv@Vole.cz!\r\n"
          "»ftp://ftp.cz/kv« [www.a.cz]kv<@b> a@b e-mail@ www. @\n")
transform_seed("links-alternating", BUILTIN | LINKS | ALTERNATING | ALL, 0, 1, 4, links,
               chunking=0x3003)
transform_seed("links-random", BUILTIN | LINKS | RANDOM | ALL, 0, 1, 6, links, chunking=0x0)
transform_seed("links-reverse-lower", BUILTIN | LINKS | RULES | 1, 0, 1, 6,
               u("WWW.Idnes.CZ/jkl?q=1 Shkola ye hustaaa @Jana_Q Jana@Seznam.CZ"))
transform_seed("links-modulus-zero", BUILTIN | LINKS | RANDOM, 0, 3, 2, u("www.a.cz"))
transform_seed("small-table-links", LINKS | ALTERNATING | ALL, 0, 1, 3,
               b"a<www.a.cz>b kv@kv.cz \x01@kv \x12@kv (http://x.cz/\x01)",
               rows=[(b"<>", b"J", 1), (b"z>", b"\x02", 1), (b"a", b"\x01", 2), (b"w", b"", 1)],
               smileys=[b" :)"], babble=[b"\x1f"], chunking=0x1001)


def links_seed(name, text, pick=128):
    write("links", name, bytes([pick]) + text)


links_seed("gfm-examples", u("Visit www.commonmark.org/a.b. (www.google.com/search?q=Markup+(business)))"
                             " www.google.com/search?q=commonmark&hl; www.commonmark.org/he<lp"))
links_seed("e-mail", u("hello@mail+xyz.example hello+xyz@mail.example a.b-c_d@a.b. x@y.z- mailto:a@b.cz"))
links_seed("czech-quotes", u("„www.a.cz“ ‚http://b.cz‘ »@c« «ftp://d.cz» [www.e.cz] {f@g.cz}"), 90)
links_seed("mentions", u("@jana x@jana \x05@jana \x12@jana (@jana.novak..) @a@b"), 200)
links_seed("almost", u("www www. a@b @ e-mail@ http:// @. \x1e\x1f"), 30)


def decode_seed(name, flags, data, split1=0, split2=0, chunking=0x9E3779B1):
    s = Seed().byte(flags).byte(split1 >> 8).byte(split1).byte(split2 >> 8).byte(split2)
    s.u32(chunking)
    write("decode", name, s.data(data))


# fuzz_decode flag 1: the UTF-8 side goes through the hostile tokens. The two
# split points cut the bytes into three inputs; the chunking's low three bits
# pick the longest block the decoder gets (0 -> 1 byte, 6 -> 64).
decode_seed("czech-utf8", 0, u("Škola je hustá, žluťoučký kůň úpěl ďábelské ódy.\r\n"), 3, 7)
decode_seed("czech-windows-1250", 0, "Škola je hustá, žluťoučký kůň.\r\n".encode("cp1250"), 5, 2)
decode_seed("undefined-bytes", 0, b"ab\x81cd\x83\x88\x90\x98", 1, 3)
decode_seed("overlong-and-surrogate", 0,
            b"ok\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF0\x80\x80\xAF", 4, 4)
decode_seed("above-u10ffff", 0, b"\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF", 0, 1)
decode_seed("truncated-at-end", 0, b"hust\xC3", 2, 2)
decode_seed("truncated-three-bytes", 0, b"\xE2\x82", 1, 0)
decode_seed("nul-bytes", 0, b"a\0b\0\0", 1, 1)
decode_seed("emoji-not-in-code-page", 0, u("a€b😀 × ÷ ß"), 2, 9)
decode_seed("hostile-tokens", 1, bytes(range(1, 32)) + b"xyz", 8, 8)
decode_seed("character-across-inputs", 0, u("HUSTá"), 5, 0)
decode_seed("empty", 0, b"")
