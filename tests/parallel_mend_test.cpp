// SPDX-License-Identifier: MIT
// The dictionary mode on several threads (mending/parallel_mend.h) gives one
// stream's bytes, whatever the text's shape, the chunks it comes in, the
// size of the pieces and the number of threads; through a few words and
// tables in memory (no hunspell-cs).
#include "mending/parallel_mend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compiled.h"
#include "engine/store.h"
#include "mending/key.h"
#include "mending/mender.h"

namespace {

using namespace roz::mending;

// Stands in for the dictionary: a linear scan over fifteen words, returning those whose WordKey
// equals the key asked for. The caller's key must therefore come from WordKey too; a raw word
// would match only where it is its own key.
class ListedForms : public FormSource {
public:
    // Appends without clearing, in list order, and adds nothing when no word has the key, so the
    // caller must accept a list left as it was.
    void Forms(std::string_view key, std::vector<std::string>& forms) const override {
        for (const char* form : {"že", "ze", "píše", "jsem", "to", "Praha", "je", "pes", "měl",
                                 "škola", "hustá", "v", "vím", "moc", "šťastný"})
            if (WordKey(form) == key) forms.emplace_back(form);
    }
};

// One row for each word of ListedForms, "Praha" standing here in lower case. The same text is read
// twice, by WordCounts and as the language model's unigrams, so an edit changes both.
constexpr const char* kCounts =
    "že\t500\t0\t400\t0\nze\t300\t0\t250\t0\npíše\t40\t0\t30\t0\njsem\t900\t0\t800\t0\n"
    "to\t999\t0\t900\t0\npraha\t80\t70\t5\t0\nje\t999\t0\t900\t0\npes\t10\t0\t8\t0\n"
    "měl\t60\t0\t50\t0\nškola\t20\t0\t15\t0\nhustá\t5\t0\t4\t0\nv\t999\t0\t900\t0\n"
    "vím\t30\t0\t20\t0\nmoc\t50\t0\t40\t0\nšťastný\t9\t0\t8\t0\n";

// Members are initialised in the order declared, and the mender's initialiser uses the four above
// it, so it has to stay last.
struct Model {
    roz::CompiledVocabulary vocabulary{roz::VocabularyStore::Builtin()};
    ListedForms forms;
    WordCounts counts{kCounts};
    // The pairs make a choice depend on the token before: alone "že" leads "ze" 500 to 300, after
    // a comma 50 to 1.
    LanguageModel lm{kCounts, ",\tže\t50\n,\tze\t1\nv\tpraha\t1\n", "<s>\tje\tv\t2\n"};
    Mender mender{forms, counts, lm, vocabulary};
};

// Built on the first call and then shared, const, by every run; it outlives each stream and
// ParallelMend made in the tests.
const Model& TheModel() {
    static const Model model;
    return model;
}

// Both strings start empty and grow with each Feed and Finish, so comparing them compares whole
// runs.
struct Mended {
    std::string out, explain;
};

// One stream fed `text` in chunks of `chunk` bytes.
Mended OneStream(const std::string& text, std::size_t chunk) {
    Mender::Stream stream = TheModel().mender.Start();
    Mended run;
    // The chunk must be at least 1 or the loop would not advance. A chunk may end inside a
    // two-byte letter such as "ž", and empty text goes straight to Finish.
    for (std::size_t i = 0; i < text.size(); i += chunk)
        stream.Feed(std::string_view(text).substr(i, chunk), run.out, &run.explain);
    stream.Finish(run.out, &run.explain);
    return run;
}

Mended Parallel(const std::string& text, std::size_t chunk, unsigned threads, std::size_t piece) {
    // Made anew for each run, so nothing remembered from one combination of threads and pieces
    // reaches the next.
    ParallelMend mend(TheModel().mender, true, threads, piece);
    Mended run;
    for (std::size_t i = 0; i < text.size(); i += chunk)
        mend.Feed(std::string_view(text).substr(i, chunk), run.out, &run.explain);
    mend.Finish(run.out, &run.explain);
    return run;
}

std::string Times(std::string_view text, std::size_t n) {
    std::string out;
    while (n-- > 0) out += text;
    return out;
}

// Accented paragraphs first, then text typed without accents: whether a
// paragraph counts as typed without accents depends on all text before it.
const std::string kAccentsThenNone = Times("Šťastný pes píše, že je v Praha.\n\n", 3) +
                                     Times("vim, ze to pise\nshkola ye hustaaa :D\n\n", 40);

struct Case {
    const char* name;
    std::string text;
};

const Case kCases[] = {
    {"paragraphs", Times("vim, ze to pise. je v praha\nto je pes\n\nmel jsem moc :D\n\n", 30)},
    {"counts_carry_over_blank_lines", kAccentsThenNone},
    {"no_blank_line_at_all", Times("ze to pise\nje v praha :D\n", 60)},
    {"crlf_lines", Times("vim, ze to pise\r\n\r\nje to pes\r\n", 40)},
    {"blank_lines_of_spaces_and_tabs", Times("ze to pise\n \t \nje v praha\n   \r\n", 40)},
    {"stretch_longer_than_a_line_waits", Times("ze to ", 12000) + "\n\n" + std::string(70000, 'a') +
                                             "\n\n" + Times("ze to pise\n\n", 20)},
    {"kudrnejs_smiley_and_phrase", Times("je to pes :-/ PeACE!!\n\nto je pes XD\n", 30)},
    {"lines_without_words_carry_the_history",
     Times("vim, ze to pise\n:D\n:D\n:D\n:D\nje v praha\n", 40)},
    {"lines_of_marks_carry_the_sentence",
     Times("vim ze to pise a je to pes v praha\n-\n-\n-\n-\nze to pise\n", 30)},
    {"abbreviation_at_a_line_end", Times("je to tj.\nze to pise tzv.\nmel jsem moc\n", 40)},
    {"empty_text", ""},
    {"only_blank_lines", Times("\n \n\r\n", 50)},
};

TEST(ParallelMend, GivesOneStreamsBytes) {
    for (const Case& c : kCases) {
        // For the empty text the last size is 1 instead of 0, which keeps to OneStream's rule on
        // chunks.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4093},
                                        std::max<std::size_t>(1, c.text.size())}) {
            // Only the stretch row is this long: 72000 + 2 + 70000 + 2 + 240 = 142244 bytes.
            if (chunk == 1 && c.text.size() > 20000) continue;  // the long row, byte by byte
            const Mended one = OneStream(c.text, chunk);
            for (const unsigned threads : {2u, 4u}) {
                // Every text but the empty one is longer than 200 bytes; the shortest,
                // only_blank_lines, has 250.
                for (const std::size_t piece : {std::size_t{1}, std::size_t{200}}) {
                    SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk) +
                                 ", " + std::to_string(threads) + " threads, pieces of " +
                                 std::to_string(piece));
                    const Mended many = Parallel(c.text, chunk, threads, piece);
                    // Compared as a bool, so a failure does not print two texts of up to 142 KB.
                    EXPECT_TRUE(many.out == one.out);
                    EXPECT_EQ(many.explain, one.explain);
                }
            }
        }
    }
}

TEST(ParallelMend, PieceRestartedWithoutTheCountsWouldDiffer) {
    // The row above shows the counts matter: mended alone, the last
    // paragraph reads otherwise than after the accented ones.
    const std::string last = "vim, ze to pise\nshkola ye hustaaa :D\n\n";
    // The text ends with this very paragraph, so the two calls differ only in what comes before
    // it. Keep `last` equal to the repeated part of kAccentsThenNone.
    const std::string whole = TheModel().mender.Mend(kAccentsThenNone);
    EXPECT_NE(whole.substr(whole.size() - last.size()), TheModel().mender.Mend(last));
}

TEST(ParallelMend, StreamsAndFlushesWhatOneStreamGaveByThen) {
    const std::string& text = kCases[0].text;
    Mender::Stream one = TheModel().mender.Start();
    ParallelMend many(TheModel().mender, true, 3, 64);
    std::string one_out, many_out;
    for (std::size_t i = 0; i < text.size(); i += 97) {
        one.Feed(std::string_view(text).substr(i, 97), one_out);
        many.Feed(std::string_view(text).substr(i, 97), many_out);
        // The text has 1680 bytes, so 18 chunks; Flush comes after the 5th, 10th and 15th, at 485,
        // 970 and 1455 bytes. Between flushes the parallel output may lag behind, hence no
        // comparison there.
        if (i / 97 % 5 == 4) {
            many.Flush(many_out);
            EXPECT_TRUE(many_out == one_out) << "flushed after " << i + 97 << " bytes";
        }
    }
    one.Finish(one_out);
    many.Finish(many_out);
    EXPECT_TRUE(many_out == one_out);

    // Without Flush, the first pieces come out while the text still comes.
    ParallelMend streamed(TheModel().mender, true, 2, 64);
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 97)
        streamed.Feed(std::string_view(text).substr(i, 97), out);
    // Checked with neither Flush nor Finish called, so whatever is in `out` came from Feed alone.
    EXPECT_FALSE(out.empty());
}

}  // namespace
