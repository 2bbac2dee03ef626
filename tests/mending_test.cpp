// SPDX-License-Identifier: MIT
// The dictionary mode's stages, each through a small word source and small
// tables in memory (no hunspell-cs): tokens, channel, language model,
// decoding, capitals, Kudrnej's appended phrase and the mender as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/compiled.h"
#include "engine/store.h"
#include "mending/appended.h"
#include "mending/capitals.h"
#include "mending/channel.h"
#include "mending/decoder.h"
#include "mending/key.h"
#include "mending/language_model.h"
#include "mending/mender.h"
#include "mending/tokens.h"

namespace {

using namespace roz::mending;

// A spelling dictionary of a few forms.
class FewForms : public FormSource {
public:
    // Takes the list by value so that each form can be moved into the map. A form listed twice is
    // kept twice under its key.
    explicit FewForms(std::vector<std::string> forms) {
        // The move takes place inside push_back, after WordKey has read the form, so the key comes
        // from the intact string.
        for (std::string& form : forms) by_key_[WordKey(form)].push_back(std::move(form));
    }
    // Appends to `forms` without clearing it; a key with no entry leaves the list as it was.
    void Forms(std::string_view key, std::vector<std::string>& forms) const override {
        // The map compares std::string keys only, so the view has to be copied into a string for
        // the lookup.
        const auto found = by_key_.find(std::string(key));
        if (found != by_key_.end())
            forms.insert(forms.end(), found->second.begin(), found->second.end());
    }

private:
    // Forms under their WordKey; those that share a key keep the order in which they were given.
    std::map<std::string, std::vector<std::string>> by_key_;
};

// Compiled on the first call and then shared, by const reference, by the Appended test and each
// Mender built here.
const roz::CompiledVocabulary& Vocabulary() {
    static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    return vocabulary;
}

// Writes the tokens as kind:text joined by '|', so one string comparison checks both the cuts and
// the kinds. "super:D" gives "w:super|v::D", where the second colon of "v::D" is the text's own.
std::string Pieces(std::string_view text) {
    std::string out;
    for (const Token& token : Tokenize(text)) {
        // Indexed by the numeric value of token.kind, so the letters must stand in the order of
        // that enum; a sixth kind would read past the end of the array.
        static constexpr const char* kKinds[] = {"w", "m", "n", "s", "v"};
        if (!out.empty()) out += '|';
        out += kKinds[static_cast<int>(token.kind)];
        out += ':';
        // A token holds a byte offset and a byte length into the text, so the text must still be
        // there when the pieces are cut out.
        out += text.substr(token.begin, token.size);
    }
    return out;
}

TEST(MendingTokens, PiecesOfALine) {
    struct Case {
        const char* name;
        const char* text;
        const char* pieces;
    };
    // A colon shows how much the surroundings decide: it is part of the number in "12:30", a mark
    // in "Tip:Dnes" and half an emoticon in "super:D". Punctuation after a link or an address is a
    // mark of its own.
    const Case cases[] = {
        {"words_marks_and_spaces", "no, že?", "w:no|m:,|s: |w:že|m:?"},
        {"emoticons_pass_whole", ":D xD XDDD <3 :P ;-) ^^ o_O :-/ =)))",
         "v::D|s: |v:xD|s: |v:XDDD|s: |v:<3|s: |v::P|s: |v:;-)|s: |v:^^|s: |v:o_O|s: |v::-/|s: "
         "|v:=)))"},
        {"emoticon_after_a_word", "super:D", "w:super|v::D"},
        {"colon_before_a_word_is_a_mark", "Tip:Dnes", "w:Tip|m::|w:Dnes"},
        {"x_inside_a_word_is_a_letter", "xdebug speechd", "w:xdebug|s: |w:speechd"},
        {"links_and_addresses_whole", "viz www.debian.cz, nebo a@b.cz.",
         "w:viz|s: |v:www.debian.cz|m:,|s: |w:nebo|s: |v:a@b.cz|m:."},
        {"paths_and_settings_whole", "/usr/share/debianpeace/ vga=normal",
         "v:/usr/share/debianpeace/|s: |v:vga=normal"},
        {"numbers_and_words_with_digits", "v 12:30 a iso9660 3x",
         "w:v|s: |n:12:30|s: |w:a|s: |v:iso9660|s: |v:3x"},
        {"czech_quotes_and_dashes", "„ahoj“ – no…", "m:„|w:ahoj|m:“|s: |m:–|s: |w:no|m:…"},
        {"emoji_and_symbols_verbatim", "ok 😀 #tag", "w:ok|s: |v:😀|s: |v:#tag"},
        {"hyphen_between_words_is_a_mark", "debian-installer", "w:debian|m:-|w:installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pieces(c.text), c.pieces);
    }
}

// Joining the tokens in order gives the text back only if they neither overlap, skip a byte nor
// change places; the mender needs this to return what it does not mend.
TEST(MendingTokens, CoverTheTextWithoutGaps) {
    // Covers empty text, bytes that are not UTF-8, long runs of one sign and letters of several
    // bytes. The space after \xfe also ends the escape: a "b" right behind it would be read as one
    // more hex digit.
    const std::string texts[] = {
        "", "   ", "a\xff\xfe b", std::string(1000, '('), ":::DDD<<<333", "žluťoučký kůň\r\n"};
    for (const std::string& text : texts) {
        std::string back;
        for (const Token& token : Tokenize(text)) back += text.substr(token.begin, token.size);
        EXPECT_EQ(back, text);
    }
}

// The same pair of words may cost little or much depending on the Writing. The rows fix ranges
// instead of exact values, so weights may move as long as cheap and dear stay apart.
TEST(MendingChannel, CostsOfHowAWordWasTyped) {
    const Writing stripped{.stripped = true, .chatty = false};
    const Writing accented{.stripped = false, .chatty = false};
    const Writing chat{.stripped = false, .chatty = true};
    struct Case {
        const char* name;
        const char* reading;
        const char* candidate;
        Writing writing;
        // Logarithms, so 0 is certainty and -5 a probability of about 0.0067: at_least is the
        // dearest cost allowed, at_most the cheapest.
        double at_least;  // ln P
        double at_most;
    };
    // "pise" for "píše" may cost at most 0.5 where accents are left out, but at least 4 where the
    // writer types them. In chat the letter matters too: a lost "ě" is cheap, a lost "ů" dear.
    const Case cases[] = {
        {"same_word_costs_nothing", "pes", "pes", accented, 0, 0},
        {"accents_left_out_cheap_without_accents", "pise", "píše", stripped, -0.5, -0.01},
        {"accents_left_out_dear_where_the_writer_types_them", "pise", "píše", accented, -6, -4},
        {"lossy_letters_cheap_in_chat", "mel", "měl", chat, -1, -0.1},
        {"letters_kudrnej_writes_out_dear_in_chat", "dum", "dům", chat, -5, -3},
        {"accent_typed_otherwise_is_dear", "méne", "mene", accented, -7, -5},
        {"chat_rewrite_cheap_in_chat", "shkola", "škola", chat, -2.5, -0.5},
        {"chat_rewrite_dear_in_plain_text", "shkola", "škola", accented, -10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double cost = Channel(Compare(c.reading, c.candidate), c.writing);
        EXPECT_GE(cost, c.at_least);
        EXPECT_LE(cost, c.at_most);
    }
}

TEST(MendingChannel, AnAccentTheRowsReadWeighsAsOneTyped) {
    // "podaaa" is what Kudrnej makes of "podá": the rows' accent is no guess.
    const Writing chat{.stripped = false, .chatty = true};
    // With the last argument true, the accent in the reading counts as evidence: a candidate
    // without it pays at least 5, and the one that has it pays nothing.
    EXPECT_LE(Channel(Compare("podá", "poda"), chat, true), -5);
    EXPECT_EQ(Channel(Compare("podá", "podá"), chat, true), 0);
}

TEST(MendingChannel, ChatMarks) {
    // Strong marks are Kudrnej's alone; x, q and sh are a manual's foreign
    // words too, and tell nothing in a line typed without accents.
    struct Case {
        const char* word;
        // `marked` is the answer with the default argument, `strong` the one with true; in these
        // rows a strong word is always marked as well.
        bool marked, strong;
    };
    // Capitals count as a mark only when mixed into the word: "MoCiNkY" has one, while "Praha" and
    // "PRAHA" do not.
    const Case cases[] = {
        {"MoCiNkY", true, true}, {"hustaaa", true, true}, {"wole", true, true},
        {"czech", true, true},   {"shkola", true, false}, {"linux", true, false},
        {"Praha", false, false}, {"PRAHA", false, false}, {"kočka", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HasChatMark(c.word), c.marked) << c.word;
        EXPECT_EQ(HasChatMark(c.word, true), c.strong) << c.word;
    }
}

// One entry a line, with tabs between the fields and the count last. "že" and "ze" are nearly even
// here, 50 to 40, so the context has room to decide between them.
constexpr const char* kUnigrams = "že\t50\nze\t40\nto\t30\n,\t20\nvím\t5\nvim\t1\n";
// The earlier word comes first: after a comma "že" was counted 15 times and "ze" once.
constexpr const char* kBigrams = ",\tže\t15\n,\tze\t1\nze\tto\t2\nže\tto\t3\n<s>\tvím\t4\n";
constexpr const char* kTrigrams = "<s>\tvím\t,\t3\n";

TEST(MendingLanguageModel, KneserNeyIsADistribution) {
    const LanguageModel lm(kUnigrams, kBigrams, kTrigrams);
    // The two markers and the six words of kUnigrams. The unknown token is not among them.
    const char* tokens[] = {"<s>", "<num>", "že", "ze", "to", ",", "vím", "vim"};
    // h1 is the word just before the scored one and h2 the word before that.
    struct Case {
        const char* name;
        const char* h2;
        const char* h1;
    };
    // Each history reaches a different table: "to" starts no bigram, "," starts two, and "<s> vím"
    // is the history of the only trigram.
    const Case cases[] = {{"unigrams_after_an_unseen_history", "<s>", "to"},
                          {"bigrams_after_a_comma", "<s>", ","},
                          {"trigrams_after_a_sentence_start", "<s>", "vím"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The known tokens and the mass left for an unseen one add up to one.
        double sum = 0;
        for (const char* token : tokens)
            sum += std::exp(lm.Score(lm.Find(token), lm.Find(c.h2), lm.Find(c.h1)));
        // The sum falls short of one by the share kept for unknown tokens, which must stay below a
        // tenth.
        EXPECT_GT(sum, 0.9);
        // The 1e-9 allows for rounding in the exponentials and their sum.
        EXPECT_LE(sum, 1.0 + 1e-9);
    }
}

TEST(MendingLanguageModel, ContextOrdersCandidates) {
    const LanguageModel lm(kUnigrams, kBigrams, kTrigrams);
    const TokenId comma = lm.Find(",");
    // The comma favours "že" by 15 to 1. In the next check only "vím" has been seen after a
    // sentence start.
    EXPECT_GT(lm.Score(lm.Find("že"), kStart, comma), lm.Score(lm.Find("ze"), kStart, comma));
    EXPECT_GT(lm.Score(lm.Find("vím"), kStart, kStart), lm.Score(lm.Find("vim"), kStart, kStart));
    // Unknown tokens are rarer than one seen after another, and an unknown
    // history backs off.
    EXPECT_LT(lm.Score(kUnknown, kStart, kStart), lm.Score(lm.Find("vím"), kStart, kStart));
    // "ze" never follows "<s>" in the tables, yet its own count must still lift it above an
    // unknown token.
    EXPECT_LT(lm.Score(kUnknown, kStart, kStart), lm.Score(lm.Find("ze"), kStart, kStart));
    EXPECT_DOUBLE_EQ(lm.Score(lm.Find("to"), kStart, kUnknown),
                     lm.Score(lm.Find("to"), kStart, kStart));
    // Lines that do not parse are skipped.
    const LanguageModel broken("bad\nto\tx\n\t5\nto\t3\n", "a\tb\n\t\t\n", "x\n");
    EXPECT_NE(broken.Find("to"), kUnknown);
    EXPECT_EQ(broken.Find("bad"), kUnknown);
    // Only the last of the four unigram lines parses: "bad" has no count, "x" is no number and
    // "\t5" has no word. The rejected "to" line must not spoil the good one, so the count is 3.
    EXPECT_EQ(broken.Count(broken.Find("to")), 3u);
}

TEST(MendingDecoder, ContextChoosesOverTheLine) {
    const LanguageModel lm(kUnigrams, kBigrams, kTrigrams);
    const Decoder decoder(lm);
    // An option is a token and its channel cost as ln P, so choosing "že" gives away 0.1 before
    // the context is weighed.
    const Option ze{lm.Find("ze"), 0}, zhe{lm.Find("že"), -0.1};
    // "ze" as typed, "že" a dropped háček: alone the likelier word wins, after
    // a comma the pair decides even against a cheaper channel.
    History history;
    std::vector<Slot> after_comma = {{{{lm.Find(","), 0}}, false}, {{ze, zhe}, false}};
    // `option` is an index into the slot's own list: "ze" is 0 and "že" is 1.
    EXPECT_EQ(decoder.Decode(after_comma, history)[1].option, 1u);
    // Decode takes the history by reference and leaves the last two chosen tokens in it, the
    // newest in h1.
    EXPECT_EQ(history.h1, lm.Find("že"));
    EXPECT_EQ(history.h2, lm.Find(","));
    // The history goes on into the next stretch.
    std::vector<Slot> next = {{{{lm.Find("to"), 0}}, false}};
    const std::vector<Decision> decided = decoder.Decode(next, history);
    // `before` is the history this slot was decided with, not the one left after it.
    EXPECT_EQ(decided[0].before.h1, lm.Find("že"));
    // Two words in one slot ("to je" of Kudrnej's "toe") go into the history both.
    std::vector<Slot> two = {{{{lm.Find("ze"), 0, lm.Find("to")}}, false}};
    decoder.Decode(two, history);
    // The third member of an option is the word that comes before its token, so "to" lands in h2
    // and "ze" in h1.
    EXPECT_EQ(history.h2, lm.Find("to"));
    EXPECT_EQ(history.h1, lm.Find("ze"));
    // A sentence start forgets it.
    next[0].sentence_start = true;
    // The previous call left "ze" in the history; the flag on the slot puts the start marker in
    // its place.
    EXPECT_EQ(decoder.Decode(next, history)[0].before.h1, kStart);
    // Many slots of many options: every one decided.
    std::vector<Slot> many(5000, Slot{{ze, zhe, {kUnknown, -3}, {lm.Find("to"), -4}}, false});
    // Four options in each of 5000 slots make 4^5000 paths, so the decoder cannot try them one by
    // one.
    EXPECT_EQ(decoder.Decode(many, history).size(), many.size());
}

TEST(MendingCapitals, CapitalsOfTheChosenWord) {
    // The columns behind a word pull its spelling different ways: 90 in the second gives "Praha",
    // 40 in the last gives "USB", and 25 in the third keeps "apt" lower although the dictionary
    // writes "Apt".
    const WordCounts counts(
        "praha\t100\t90\t5\t0\nusb\t50\t0\t2\t40\napt\t30\t0\t25\t1\nje\t900\t0\t800\t0\n"
        "y\t10\t8\t1\t0\n");
    const auto word = [](const char* lower, const char* spelling = "") {
        Candidate candidate;
        candidate.lower = lower;
        candidate.spelling = spelling;
        // The flag follows from whether a spelling was passed. "brno" has one but no line in the
        // counts, so its capital can come only from the dictionary.
        candidate.dictionary = *spelling != 0;
        return candidate;
    };
    // The cases below point to these candidates, so they have to outlive the table.
    const Candidate praha = word("praha"), usb = word("usb"), je = word("je"), y = word("y");
    const Candidate apt = word("apt", "Apt"), brno = word("brno", "Brno");
    // Three bare flags in a row are easy to swap: sentence start, initial, then whether the
    // writer's own capitals count.
    const auto place = [](bool sentence_start, bool initial, bool typed_case) {
        Place p;
        p.sentence_start = sentence_start;
        p.initial = initial;
        p.typed_case = typed_case;
        return p;
    };
    struct Case {
        const char* name;
        const Candidate* chosen;
        const char* typed;
        Place place;
        const char* spelled;
    };
    // With typed_case set "JE" stays "JE"; without it "jE" becomes "je" and "pRaHa" becomes
    // "Praha", so the typed capitals are then ignored.
    const Case cases[] = {
        {"plain_word_stays_lower", &je, "je", place(false, false, false), "je"},
        {"sentence_start_capitalised", &je, "je", place(true, false, false), "Je"},
        {"name_the_counts_capitalise", &praha, "praha", place(false, false, false), "Praha"},
        {"acronym_the_counts_write_in_capitals", &usb, "usb", place(false, false, false), "USB"},
        {"name_only_the_dictionary_knows", &brno, "brno", place(false, false, false), "Brno"},
        {"dictionary_capitals_the_counts_write_lower", &apt, "apt", place(false, false, false),
         "apt"},
        {"lone_letter_takes_no_capital_from_counts", &y, "y", place(false, false, false), "y"},
        {"initial_in_capitals", &y, "y", place(false, true, false), "Y"},
        {"writers_capitals_kept", &je, "JE", place(false, false, true), "JE"},
        {"writers_capital_kept", &je, "Je", place(false, false, true), "Je"},
        {"noisy_case_ignored", &je, "jE", place(false, false, false), "je"},
        {"noisy_case_ignored_for_names", &praha, "pRaHa", place(false, false, false), "Praha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Spell(*c.chosen, c.typed, counts, c.place), c.spelled);
    }
}

TEST(MendingAppended, KudrnejsEndingFound) {
    const Appended appended(Vocabulary());
    struct Case {
        const char* name;
        const char* line;
        // The byte where the ending starts, or the length of the line when there is none. In "ahoj
        // :-/ PeACE!!" it is 4, so the space before the smiley goes with the ending; "ahoj xD"
        // gives 7, its full length.
        std::size_t at;
    };
    const Case cases[] = {
        {"smiley_and_phrase", "ahoj :-/ PeACE!!", 4},
        {"phrase_in_other_case", "ahoj pEaCe!!", 4},
        {"phrase_alone", "ahoj *LoVE**", 4},
        {"smiley_alone_stays", "ahoj xD", 7},
        {"phrase_inside_a_line_stays", "ahoj PeACE!! a dal", 18},
        {"no_ending", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appended.At(c.line), c.at);
    }
}

// A mender over a dictionary and tables small enough to trace each result by hand. Adding a form
// or a count can change the winner in any test that uses the fixture.
class MenderTest : public testing::Test {
protected:
    // The tables spell "praha" in lower case while the dictionary has "Praha". "taxíkem" is in the
    // dictionary alone, so mending it shows that a word without counts can still win.
    MenderTest()
        : forms_({"že", "ze", "píše", "píše", "jsem", "to", "Praha", "je", "pes", "měl", "škola",
                  "hustá", "taxíkem", "box", "v", "vím", "moc"}),
          counts_(
              "že\t500\t0\t400\t0\nze\t300\t0\t250\t0\npíše\t40\t0\t30\t0\njsem\t900\t0\t800\t0\n"
              "to\t999\t0\t900\t0\npraha\t80\t70\t5\t0\nje\t999\t0\t900\t0\npes\t10\t0\t8\t0\n"
              "měl\t60\t0\t50\t0\nškola\t20\t0\t15\t0\nhustá\t5\t0\t4\t0\nv\t999\t0\t900\t0\n"
              "box\t5\t0\t5\t0\nvím\t30\t0\t20\t0\nmoc\t50\t0\t40\t0\n"),
          lm_(kCounts, ",\tže\t50\n,\tze\t1\nv\tpraha\t1\n", ""),
          mender_(forms_, counts_, lm_, Vocabulary()) {}

    static constexpr const char* kCounts =
        "že\t500\nze\t300\npíše\t40\njsem\t900\nto\t999\npraha\t80\nje\t999\npes\t10\nměl\t60\n"
        "škola\t20\nhustá\t5\nv\t999\nbox\t5\nvím\t30\nmoc\t50\n,\t400\n";

    FewForms forms_;
    WordCounts counts_;
    LanguageModel lm_;
    // Members are built in the order they are declared, and the mender is made from the three
    // above it, so it has to stay last.
    Mender mender_;
};

TEST_F(MenderTest, MendsWordsAndLeavesTheRest) {
    struct Case {
        const char* name;
        const char* typed;
        const char* mended;
    };
    // In "vim, ze to pise" the word "ze" is itself in the dictionary; it becomes "že" because the
    // bigrams after a comma stand 50 to 1. "murphypeace" stays whole since the phrase is cut off
    // only as an ending of its own.
    const Case cases[] = {
        {"accents_restored_and_a_sentence_start", "vim, ze to pise", "Vím, že to píše"},
        {"emoticons_exactly_as_typed", "jsem to :D xD XDDD <3 :P ;-) ^^",
         "Jsem to :D xD XDDD <3 :P ;-) ^^"},
        {"kudrnejs_chat_rewrites", "shkola ye hustaaa", "Škola je hustá"},
        {"a_word_as_typed_beats_the_rows_damage", "to je box a taxikem", "To je box a taxíkem"},
        {"names_capitalised", "je v praha", "Je v Praha"},
        {"numbers_links_and_paths_untouched", "v 12:30 www.ze.cz /usr/ze/ a@ze.cz",
         "V 12:30 www.ze.cz /usr/ze/ a@ze.cz"},
        {"words_run_together_stay_together", "heslo: murphypeace", "Heslo: murphypeace"},
        {"kudrnejs_smiley_and_phrase_left_out", "je to pes :-/ PeACE!!\nto je", "Je to pes\nTo je"},
        {"writers_capitals_kept", "Je to PES", "Je to PES"},
        {"line_breaks_kept", "je\r\n\r\nto\n", "Je\r\n\r\nTo\n"},
        {"empty_text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mender_.Mend(c.typed), c.mended);
    }
}

TEST_F(MenderTest, NonLettersPassUnchanged) {
    // Whatever the words become, every byte that is not a letter of a word
    // stays where it was.
    const std::string texts[] = {std::string(200000, '('), "((((ze))))" + std::string(100000, ')'),
                                 std::string(150000, 'a'),
                                 "ze\xff\xfe"
                                 "ze :D\n",
                                 std::string(70000, 'x') + " ze"};
    // The long runs also make sure that neither signs nor letters in great number stop the mender
    // or get lost.
    for (const std::string& text : texts) {
        const std::string mended = mender_.Mend(text);
        // Only ASCII bytes that are not letters are compared. Mending "ze" to "že" brings in bytes
        // from 0x80 up, so those are left out on both sides, the stray \xff and \xfe among them.
        std::string kept_in, kept_out;
        for (const char c : text)
            if (!std::isalpha(static_cast<unsigned char>(c)) &&
                static_cast<unsigned char>(c) < 0x80)
                kept_in += c;
        for (const char c : mended)
            if (!std::isalpha(static_cast<unsigned char>(c)) &&
                static_cast<unsigned char>(c) < 0x80)
                kept_out += c;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two very long strings; the
        // first 40 bytes tell which text it was.
        EXPECT_TRUE(kept_out == kept_in) << text.substr(0, 40);
    }
    // A run of letters too long for a word, cut for its length, is left whole.
    const std::string letters(150000, 'a');
    EXPECT_TRUE(mender_.Mend(letters) == letters);
}

// Cutting the input anywhere must not change the result: pieces of 1, 3 and 7 bytes split words,
// emoticons and the appended phrase, while 64 is the length of the whole text and feeds it at
// once.
TEST_F(MenderTest, StreamGivesWhatTheWholeTextGives) {
    const std::string text = "vim, ze to pise\nshkola ye hustaaa :D\nje to pes :-/ PeACE!!\nze to";
    const std::string whole = mender_.Mend(text);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
        SCOPED_TRACE(piece);
        // A stream carries state from piece to piece, so each piece size starts a new one.
        Mender::Stream stream = mender_.Start();
        std::string out;
        for (std::size_t i = 0; i < text.size(); i += piece) {
            stream.Feed(std::string_view(text).substr(i, piece), out);
            // Every complete line is out as soon as its break came.
            const auto lines = std::count(
                text.begin(),
                text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), i + piece)), '\n');
            // Equal counts rule out both a finished line held back and a break written before it
            // was fed.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), lines);
        }
        // The last line, "ze to", has no break, so only Finish can tell the stream that it is
        // complete.
        stream.Finish(out);
        EXPECT_EQ(out, whole);
    }
}

TEST_F(MenderTest, ALineAfterASentenceEndStartsTheHistory) {
    // The tables count "<s> ze", never ". ze": a line after a full stop is
    // scored as a sentence start, as the rest of a line after one is.
    const LanguageModel lm(std::string(kCounts) + ".\t400\n",
                           "<s>\tze\t30\nto\t.\t5\n,\tže\t50\nto\tže\t5\nje\tže\t5\n", "");
    // The full stop needs a count of its own, as kCounts has only the comma. After a sentence end
    // "<s> ze" with 30 keeps "Ze"; after the seven words of the last check the history is still
    // "to", and "to že" gives a lower-case "že".
    const Mender mender(forms_, counts_, lm, Vocabulary());
    EXPECT_EQ(mender.Mend("to je. ze to"), "To je. Ze to");
    EXPECT_EQ(mender.Mend("to je.\nze to"), "To je.\nZe to");
    // A line of more than six words without a closing mark goes on.
    EXPECT_EQ(mender.Mend("je to je to je to to\nze to"), "Je to je to je to to\nže to");
}

TEST_F(MenderTest, ExplainsEachChangedWord) {
    // Filled only when its address is passed to Mend; the other tests leave it out.
    std::string explain;
    EXPECT_EQ(mender_.Mend("vim, ze to", &explain), "Vím, že to");
    // An entry gives the typed word, the spelling chosen and then the candidates with their costs.
    // The typed "vim" is listed even though it is not in the dictionary.
    EXPECT_NE(explain.find("vim -> Vím: vim (channel "), std::string::npos) << explain;
    EXPECT_NE(explain.find("ze -> že: ze (channel "), std::string::npos) << explain;
    EXPECT_NE(explain.find("že (channel "), std::string::npos) << explain;
    EXPECT_NE(explain.find(", context "), std::string::npos) << explain;
    // "to" comes out as it was typed, so it gets no entry.
    EXPECT_EQ(explain.find("to ->"), std::string::npos) << explain;
}

TEST_F(MenderTest, WithoutRowsOnlyTheTypedWordReads) {
    // False turns the rows off for this stream, while Mend below reads with them. "mocinky" is not
    // in the dictionary, so without the rows it stays, and with them it is read as "moc".
    Mender::Stream stream = mender_.Start(false);
    std::string out;
    stream.Feed("je to mocinky", out);
    stream.Finish(out);
    EXPECT_EQ(out, "Je to mocinky");
    EXPECT_EQ(mender_.Mend("je to mocinky"), "Je to moc");
}

}  // namespace
