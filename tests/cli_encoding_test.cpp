// SPDX-License-Identifier: MIT
// Input checking and the Windows-1250 conversions of kudrnej, and how the run
// steps report what they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/decoder.h"
#include "cli/encoding.h"
#include "cli/failure.h"
#include "cli/writer.h"

namespace roz::cli {
namespace {

// Checks UTF-8 validation and the Windows-1250 conversions on small tables of bytes with known
// results, then the steps that turn those results into messages for the user. The conversions
// report a failure as an offset into their own input, while the decoding steps must translate it
// into the name of one input and an offset within that input. The last test feeds random text to
// the block decoder and uses FindInvalidUtf8 as its reference, so a failure there is best read
// after the tables at the top pass.
TEST(CliEncoding, FindInvalidUtf8) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::size_t> offset;
    };
    // The expected offset is the first byte of the faulty sequence, not the byte where the fault
    // shows: in "\xE2\x82x" the x breaks the sequence, but the answer is 0. The "many blocks" row
    // counts bytes, not letters: its Czech words and spaces take 43 bytes, so the stray byte is at
    // 43.
    const std::vector<Row> rows = {
        {"empty", "", std::nullopt},
        {"ASCII with control characters", std::string("a\0b\r\n", 5), std::nullopt},
        {"Czech and an emoji", "žluťoučký kůň 😀", std::nullopt},
        {"lone continuation byte", "ab\x80", 2},
        {"Windows-1250 byte for ě", "sv\xECte", 2},
        {"sequence cut off at the end", "ahoj\xC5", 4},
        {"sequence cut off by ASCII", "\xE2\x82x", 0},
        {"overlong form of /", "\xC0\xAF", 0},
        {"overlong three-byte form", "\xE0\x80\xAF", 0},
        {"UTF-16 surrogate", "a\xED\xA0\x80", 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"byte that never occurs", "ok\xFF", 2},
        // Long texts are checked sixteen bytes at a time: sequences across
        // the edges of those blocks and at the very end of a full block.
        {"emoji across a block edge", std::string(15, 'a') + "😀 žluťoučký kůň", std::nullopt},
        {"sequence cut at the end of a full block", std::string(15, 'a') + "\xC5", 15},
        {"sequence cut by ASCII after a block edge", std::string(14, 'a') + "\xF0\x9F" + "x", 14},
        {"surrogate across a block edge", std::string(15, 'a') + "\xED\xA0\x80", 15},
        {"overlong form across a block edge", std::string(15, 'a') + "\xE0\x80\xAF", 15},
        {"lone continuation byte after many blocks", "žluťoučký kůň úpěl ďábelské ódy\x80", 43},
        // Blocks of thirty-two bytes where the processor has the instructions:
        // the same across their edges.
        {"emoji across a wide block edge", std::string(31, 'a') + "😀 žluťoučký kůň", std::nullopt},
        {"sequence cut at the end of a full wide block", std::string(31, 'a') + "\xC5", 31},
        {"sequence cut by ASCII after a wide block edge", std::string(30, 'a') + "\xF0\x9F" + "x",
         30},
        {"surrogate across a wide block edge", std::string(31, 'a') + "\xED\xA0\x80", 31},
        {"four bytes across a wide block edge", std::string(30, 'a') + "\xF0\x9F\x98\x80",
         std::nullopt},
        {"overlong form after two wide blocks", std::string(63, 'a') + "\xE0\x80\xAF", 63},
    };
    // The trace puts the row's name into the message of a failed check, which otherwise shows only
    // the two offsets.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindInvalidUtf8(row.text), row.offset);
    }
}

// The result is the length of the part that can be handled now. It equals the size of the data
// when there is nothing to wait for.
TEST(CliEncoding, CutSequenceStartFindsACharacterCutOffAtTheEnd) {
    struct Row {
        const char* name;
        std::string data;
        std::size_t cut;
    };
    // Only a tail that more bytes could still complete is cut off. After "a", the bytes F0 9F may
    // yet become an emoji, so the cut is 1. E0 80 cannot become a character whatever follows,
    // because E0 needs a second byte from A0 to BF, so the cut is the full size 3 and reporting
    // the fault is left to validation.
    const std::vector<Row> rows = {
        {"empty", "", 0},
        {"whole characters", "a\xC5\xA1", 3},
        {"lead byte of two", "ab\xC5", 2},
        {"two of four bytes", "a\xF0\x9F", 1},
        {"three of four bytes", "a\xF0\x9F\x98", 1},
        {"second byte out of the lead's range", "a\xE0\x80", 3},
        {"lone continuation byte", "a\x80", 2},
        {"byte that never starts a character", "a\xFF", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CutSequenceStart(row.data), row.cut);
    }
}

TEST(CliEncoding, Windows1250DecodesCzechLetters) {
    // Twelve bytes give twelve characters. Those from 80 to 9F matter most: there Windows-1250 has
    // letters and the euro sign where ISO 8859-2 has control codes.
    const Conversion c = FromWindows1250("\x8A\x9A\x8E\x9E\xC8\xE8\xD8\xF8\xEC\xF9\xE1\x80");
    EXPECT_EQ(c.failed_at, std::nullopt);
    EXPECT_EQ(c.text, "ŠšŽžČčŘřěůá€");
}

TEST(CliEncoding, EveryDefinedWindows1250ByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        // These five bytes have no character in Windows-1250 and would stop the decoding; the
        // other 251, the zero byte among them, must come back unchanged.
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
        all.push_back(static_cast<char>(b));
    }
    const Conversion decoded = FromWindows1250(all);
    // A fatal check, since after a failed decoding the comparisons below would say nothing about
    // the encoder.
    ASSERT_EQ(decoded.failed_at, std::nullopt);
    EXPECT_EQ(FindInvalidUtf8(decoded.text), std::nullopt);
    const Conversion encoded = ToWindows1250(decoded.text);
    ASSERT_EQ(encoded.failed_at, std::nullopt);
    EXPECT_EQ(encoded.text, all);
}

TEST(CliEncoding, UndefinedWindows1250BytesAreRefused) {
    for (const char byte : {'\x81', '\x83', '\x88', '\x90', '\x98'}) {
        // The cast through unsigned char makes the trace show 129 for 0x81; where char is signed,
        // a direct cast would show -127.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        const Conversion c = FromWindows1250(std::string("ab") + byte + "cd");
        // Two good bytes stand before the refused one, so the offset must be 2.
        EXPECT_EQ(c.failed_at, 2u);
    }
}

TEST(CliEncoding, CharactersOutsideWindows1250StopTheEncoding) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t offset;
        const char* code_point;
    };
    // Offsets count bytes of the UTF-8 text: "a€b" takes 1 + 3 + 1, which puts the emoji at 5. In
    // the last row the literal is split after \x9E because c and d are hexadecimal digits and
    // would otherwise be read as part of the escape.
    const std::vector<Row> rows = {
        {"emoji after the euro sign", "a€b😀", 5, "U+1F600"},
        {"Cyrillic", "ahoj ж", 5, "U+0436"},
        {"Latin letter of another code page", "ñ", 0, "U+00F1"},
        {"tag character the C library would pass over",
         "ab\xF3\xA0\x80\x9E"
         "cd",
         2, "U+E001E"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Conversion c = ToWindows1250(row.text);
        EXPECT_EQ(c.failed_at, row.offset);
        EXPECT_EQ(CodePointName(row.text, row.offset), row.code_point);
    }
}

// Each source is stored with the offset where its bytes begin in the joined text. For "ahoj " and
// a second input the starts are 0 and 5.
InputText TwoInputs(std::string first, std::string second) {
    InputText input;
    input.sources = {{"first.txt", 0}, {"second.txt", first.size()}};
    input.bytes = first + second;
    return input;
}

// Gives the text of the Failure, or "(accepted)" when nothing is thrown, so that both outcomes fit
// one column of the table. The decoded text is dropped, and an exception of another type passes
// through and fails the test.
std::string DecodeMessage(const InputText& input, Encoding encoding) {
    try {
        DecodeInput(input, encoding);
    } catch (const Failure& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(CliRunSteps, DecodeNamesTheInputAndTheOffsetWithinIt) {
    struct Row {
        const char* name;
        InputText input;
        Encoding encoding;
        std::string message;
    };
    // In the first row the bad byte is at 7 of the joined text and the second input starts at 5,
    // hence offset 2. In the next row the x of the second input breaks the sequence, but the
    // sequence begins at byte 4 of the first, so the first is named. With \xA1 in place of the x
    // the two halves form á and nothing is refused.
    const std::vector<Row> rows = {
        {"invalid UTF-8 in the second input", TwoInputs("ahoj ", "sv\xECte"), Encoding::Utf8,
         "second.txt: not valid UTF-8 at byte offset 2; if it is Windows-1250 text, use "
         "--encoding=windows-1250"},
        {"a sequence cut off at the end of the first input", TwoInputs("hust\xC3", "x"),
         Encoding::Utf8,
         "first.txt: not valid UTF-8 at byte offset 4; if it is Windows-1250 text, use "
         "--encoding=windows-1250"},
        {"a character spanning both inputs is valid", TwoInputs("hust\xC3", "\xA1"), Encoding::Utf8,
         "(accepted)"},
        {"undefined Windows-1250 byte", TwoInputs("abc", "d\x98"), Encoding::Windows1250,
         "second.txt: byte 0x98 at byte offset 1 is not a Windows-1250 character"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeMessage(row.input, row.encoding), row.message);
    }
}

TEST(CliRunSteps, EncodeOutputRefusesWhatWindows1250CannotHold) {
    try {
        EncodeOutput("ahoj ж", Encoding::Windows1250);
        // Reached only when EncodeOutput does not throw; without it a missing refusal would pass
        // unnoticed.
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(),
                     "the result holds U+0436, which cannot be written in Windows-1250 (byte "
                     "offset 5 of the UTF-8 result)");
    }
    // The same text passes unchanged when the output is UTF-8, so the refusal comes from the
    // target encoding and not from the text.
    EXPECT_EQ(EncodeOutput("ahoj ж", Encoding::Utf8), "ahoj ж");
}

}  // namespace
}  // namespace roz::cli

namespace roz::cli {
namespace {

// Decoding block by block, with the blocks cut anywhere (inside a character,
// across two inputs), accepts and refuses exactly what a check of the joined
// input does, at the same offset.
TEST(CliRunSteps, DecodingInBlocksIsDecodingTheWhole) {
    // The first six entries are whole characters and the rest are fragments or faulty sequences.
    // The order matters, because even rounds draw from the first six only. Fragments may also join
    // into valid text: \xC3 followed by \xA1 is á.
    const std::string alphabet[] = {"a",    "\n",           "á",        "č",        "😀",
                                    "€",    "\xC3",         "\xA1",     "\xE2\x82", "\xF0\x9F",
                                    "\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90"};
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    // Four rounds in a row cover the combinations: 0 is valid text through Decode alone, 1 mixed
    // text through Decode alone, 2 valid text with Check, 3 mixed text with Check.
    for (int round = 0; round < 3000; ++round) {
        std::string joined;
        const std::size_t pieces = random() % 12;
        for (std::size_t i = 0; i < pieces; ++i) {
            // Mostly valid text, so that both outcomes are common.
            joined += alphabet[random() % (round % 2 == 0 ? 6 : std::size(alphabet))];
        }
        // Two inputs, each fed in blocks of 1 to 3 bytes; in every other
        // pair of rounds a block after a whole character goes through Check, as kudrnej on
        // several threads reads, and gives the same text and refusals.
        const bool check = round % 4 >= 2;
        // The split may fall at 0, at the end or inside a character, so either input can be empty
        // and a character can span both.
        const std::size_t split = joined.empty() ? 0 : random() % (joined.size() + 1);
        InputDecoder decoder(Encoding::Utf8);
        std::string text;
        std::string message = "(accepted)";
        try {
            for (int input = 0; input < 2; ++input) {
                decoder.BeginInput(input == 0 ? "first.txt" : "second.txt");
                std::string_view bytes = std::string_view(joined).substr(
                    input == 0 ? 0 : split, input == 0 ? split : std::string::npos);
                while (!bytes.empty()) {
                    const std::size_t n = std::min<std::size_t>(bytes.size(), 1 + random() % 3);
                    // Check is used only while the decoder holds no unfinished character. With one
                    // pending, the block goes to Decode, which has to join the held bytes with the
                    // new ones.
                    if (check && !decoder.Holding()) {
                        text.append(decoder.Check(bytes.substr(0, n)));
                    } else {
                        decoder.Decode(bytes.substr(0, n), text);
                    }
                    bytes.remove_prefix(n);
                }
            }
            // A sequence cut off at the very end can be refused only once no more input will come,
            // so Finish has to run inside the try block.
            decoder.Finish();
        } catch (const Failure& e) {
            message = e.what();
        }
        const auto bad = FindInvalidUtf8(joined);
        // The decoded text is compared only for valid input; after a refusal it may already hold
        // the blocks decoded before it.
        if (!bad) {
            ASSERT_EQ(message, "(accepted)") << joined;
            ASSERT_EQ(text, joined);
            continue;
        }
        // The input that holds the first byte of the faulty sequence is blamed. With a split at 4,
        // a fault at 3 is offset 3 of the first input and a fault at 4 is offset 0 of the second.
        const bool inFirst = *bad < split;
        ASSERT_EQ(message, std::string(inFirst ? "first.txt" : "second.txt") +
                               ": not valid UTF-8 at byte offset " +
                               std::to_string(inFirst ? *bad : *bad - split) +
                               "; if it is Windows-1250 text, use --encoding=windows-1250")
            << joined;
    }
}

}  // namespace
}  // namespace roz::cli
