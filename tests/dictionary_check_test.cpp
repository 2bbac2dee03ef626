// SPDX-License-Identifier: MIT
// The dictionary checked when it is read: its declared encoding converted,
// and a dictionary or an unmunch output that is not what it should be refused
// with a message that names the file (kudrnej: exit 1, as for a missing
// dictionary).
#include <cstdint>
#include <string>

#include "dictionary_fixture.h"
#include "lexicon/word_forms.h"

namespace roz::testing {
namespace {

using DictionaryCheck = DictionaryFixture;

TEST_F(DictionaryCheck, DeclaredEncodingIsConvertedToUtf8) {
    const auto utf8 = Open(location_);
    const auto latin2 = Open(Fixture("cs_ISO8859_2"));
    EXPECT_EQ(utf8->Mend(kFixtureRestored), kFixtureMended);
    EXPECT_EQ(latin2->Mend(kFixtureRestored), kFixtureMended);
}

// 300 bytes of a fixed pseudo-random sequence, no SET line among them.
std::string NoiseBytes() {
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 23);
    }
    return bytes;
}

// The ISO-8859-2 fixture's .aff with its SET line saying UTF-8.
std::string Latin2AffDeclaredUtf8() {
    const std::string aff = Slurp(fs::path(ROZ_TEST_DICTIONARY_DIR) / "cs_ISO8859_2.aff");
    return "SET UTF-8" + aff.substr(aff.find('\n'));
}

// A damaged or foreign dictionary: what a row does to the fixture's files or
// puts in unmunch's place, the file the message names and a part of it.
struct Damage {
    const char* name;
    const char* fixture;  // the fixture dictionary damaged
    const char* dic;      // the .dic's new text, or nullptr to keep it
    std::string aff;      // the .aff's new text, or "" to keep it
    const char* unmunch;  // the body of a script in unmunch's place, or nullptr
    bool names_aff;       // the message names the .aff, else the .dic
    const char* message;  // a part of the message
};

const Damage kDamages[] = {
    {"affix_file_of_random_bytes", "cs_UTF8", nullptr, NoiseBytes(), nullptr, true,
     "declares no encoding (SET)"},
    {"encoding_that_cannot_be_converted", "cs_UTF8", nullptr, "SET NO-SUCH-CODE\n", nullptr, true,
     "declares the encoding NO-SUCH-CODE, which cannot be converted to UTF-8"},
    {"dic_cut_short", "cs_UTF8", "6\nřekl\nžlu", "", nullptr, false,
     "is cut short: it holds 2 words of the 6 its first line promises"},
    {"dic_without_its_count", "cs_UTF8", "řekl\nžlutý/A\n", "", nullptr, false,
     "its first line is not the number of its words"},
    {"unmunch_prints_invalid_utf8", "cs_UTF8", nullptr, "",
     "printf 'ok\\n\\303\\050\\nfoo\\nbar\\n'", false, "not valid UTF-8"},
    {"unmunch_prints_nul_bytes", "cs_UTF8", nullptr, "", "printf 'ok\\nf\\000o\\nfoo\\nbar\\n'",
     false, "not valid UTF-8"},
    {"unmunch_prints_nothing", "cs_UTF8", nullptr, "", "exit 0", false, "gave 0 word forms"},
    {"unmunch_prints_far_fewer_forms", "cs_UTF8", nullptr, "", "echo řekl", false,
     "gave 1 word forms for"},
    {"latin2_dictionary_declared_utf8", "cs_ISO8859_2", nullptr, Latin2AffDeclaredUtf8(), nullptr,
     false, "not valid UTF-8"},
};

TEST_F(DictionaryCheck, DamagedOrForeignDictionaryIsRefusedNamingTheFile) {
    for (const Damage& row : kDamages) {
        SCOPED_TRACE(row.name);
        lexicon::Location location = Fixture(row.fixture);
        if (row.dic) Spill(location.dic, row.dic);
        if (!row.aff.empty()) Spill(location.aff, row.aff);
        if (row.unmunch) location.unmunch = Script("unmunch", row.unmunch).string();
        try {
            Open(location);
            ADD_FAILURE() << "taken";
        } catch (const lexicon::DictionaryInvalid& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(row.names_aff ? location.aff : location.dic), std::string::npos)
                << message;
            EXPECT_NE(message.find(row.message), std::string::npos) << message;
        }
        EXPECT_FALSE(fs::exists(location.cache)) << "nothing cached of a refused dictionary";
    }
}

TEST_F(DictionaryCheck, KudrnejRefusesADamagedDictionaryWithExitOne) {
    Spill(location_.dic, "6\nřekl\nžlu");
    const Outcome outcome = RunFix("rekl", folder_ / "cache");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "kudrnej: " + location_.dic +
                  " is cut short: it holds 2 words of the 6 its first line promises\n");
}

TEST(DeclaredEncoding, IsTheWordAfterSet) {
    struct Row {
        const char* name;
        const char* aff;
        const char* encoding;
    };
    const Row rows[] = {
        {"first_line", "SET ISO8859-2\nTRY ab\n", "ISO8859-2"},
        {"after_a_byte_order_mark_with_a_carriage_return", "\xEF\xBB\xBFSET UTF-8\r\n", "UTF-8"},
        {"after_other_lines_and_tabs", "# SET x\nTRY a\nSET\tKOI8-R  \n", "KOI8-R"},
        {"none", "TRY ab\nSETTINGS x\n", ""},
        {"set_without_a_name", "SET \n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lexicon::DeclaredEncoding(row.aff), row.encoding);
    }
}

TEST(FirstInvalidUtf8, FindsTheFirstByteThatIsNotUtf8) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t at;
    };
    const Row rows[] = {
        {"ascii_and_czech_valid", "abcdefghij\xC5\x99\xC3\xA1 \xF0\x9F\x98\x80", 19},
        {"stray_continuation_after_eight_ascii", "abcdefgh\x80", 8},
        {"overlong_two_bytes", "a\xC0\xAF", 1},
        {"overlong_three_bytes", "\xE0\x80\xAF", 0},
        {"surrogate", "ab\xED\xA0\x80", 2},
        {"above_u10ffff", "\xF4\x90\x80\x80", 0},
        {"cut_off_at_the_end", "abc\xC5", 3},
        {"cut_off_before_ascii", "\xE2\x82x", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lexicon::FirstInvalidUtf8(row.text), row.at);
    }
}

}  // namespace
}  // namespace roz::testing
