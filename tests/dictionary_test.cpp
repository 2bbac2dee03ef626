// SPDX-License-Identifier: MIT
// The dictionary mode over the system's Czech dictionary (hunspell-cs, with
// unmunch from hunspell-tools), each test with its own cache folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/compiled.h"
#include "engine/store.h"
#include "engine/transform.h"
#include "kudrnej_runner.h"
#include "lexicon/lexicon.h"

namespace {

namespace fs = std::filesystem;
using roz::lexicon::Fixer;
using roz::lexicon::Location;

// Runs the dictionary mode end to end, first through a Fixer opened in the process and then
// through the kudrnej program. The fixture points a Location at the system's word list and at a
// cache file in a temporary folder, so whatever one Open leaves there decides whether the next one
// builds or reuses. The number of notes passed to the callback tells the two apart. The last test
// stands outside the fixture, because it needs the dictionary to be absent.
class DictionaryTest : public testing::Test {
protected:
    void SetUp() override {
        location_ = roz::lexicon::SystemLocation();
        // The skip returns from SetUp and the test body does not run, but TearDown still does,
        // with cache_dir_ empty.
        if (!fs::exists(location_.dic))
            GTEST_SKIP() << location_.dic << " missing: install hunspell-cs";
        // The process id keeps test processes running side by side apart. Tests within one process
        // get the same name, so each relies on the TearDown before it to have emptied the place.
        cache_dir_ =
            fs::path(testing::TempDir()) / ("roz-dictionary-" + std::to_string(::getpid()));
        fs::create_directories(cache_dir_);
        // Only the path is set; no file is made here, so the first Open of a test finds no cache
        // and has to build one.
        location_.cache = (cache_dir_ / "cs_CZ.forms").string();
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed removal there instead of throwing, so
        // cleaning up cannot fail a test.
        std::error_code ignored;
        fs::remove_all(cache_dir_, ignored);
    }
    // Opens the mode; counts the lines it notes (one when it builds the cache).
    std::unique_ptr<Fixer> Open(int& notes) {
        // Reset on each call, so a test reads the notes of its latest Open and not a running sum.
        // The callback holds a reference to the caller's counter, which must outlive its use.
        notes = 0;
        return Fixer::Open(location_, [&notes](const std::string&) { ++notes; });
    }

    Location location_;
    fs::path cache_dir_;
};

TEST_F(DictionaryTest, MendsChatStyleWords) {
    int notes = 0;
    const auto fixer = Open(notes);
    EXPECT_EQ(notes, 1);  // the first use builds the cache and says so
    const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    struct Case {
        const char* name;
        const char* chat;  // what kudrnej -r gets
        const char* mended;
    };
    // Some rows work as pairs. "pak to ye v tom meste" has six words, so the next line starts with
    // a capital; "bylo to v dobe kdy jsme tam byli" has eight, so the sentence runs on and "když"
    // stays lower. Change one row of such a pair only with the other in view.
    const Case cases[] = {
        {"hacky_the_forward_rows_flatten", "mel bych yit k sobe", "Měl bych jít k sobě"},
        {"w_and_j_of_foreign_words", "ahoj yohne, mash vindovs?", "Ahoj Johne, máš Windows?"},
        {"faulty_reverse_row_r_caron", "on to nerzeshil", "On to neřešil"},
        {"faulty_reverse_row_prefix", "byly przerziiikaaany", "Byly přeříkány"},
        {"sentence_starts_and_names", "byl v praze. pak shel domuuu", "Byl v Praze. Pak šel domů"},
        {"word_without_candidate_left_alone", "slovo blbzkt tu", "Slovo blbzkt tu"},
        {"line_after_a_heading_starts_a_sentence", "uvod\nkdyz to yde, yde to",
         "Úvod\nKdyž to jde, jde to"},
        {"line_after_a_colon_starts_a_sentence", "rekl mi to takhle:\nkdyz to yde",
         "Řekl mi to takhle:\nKdyž to jde"},
        {"long_line_runs_on_into_the_next", "bylo to v dobe kdy jsme tam byli\nkdyz to shlo",
         "Bylo to v době kdy jsme tam byli\nkdyž to šlo"},
        {"word_a_reverse_row_between_spaces_replaced", "pan de la fontaine", "Pan de la Fontaine"},
        {"lone_letter_without_a_full_stop_is_no_initial", "osa y ye svislaaa", "Osa y je svislá"},
        {"word_of_a_package_or_host_name_stays_lower",
         "balik debian-installer na ftp.debian.org pro debian",
         "Balík debian-installer na ftp.debian.org pro Debian"},
        {"word_the_texts_capitalise_only_in_menu_paths_stays_lower", "dalshi mozhnosti",
         "Další možnosti"},
        {"hyphenated_word_at_a_sentence_start", "chcesh-li to, tak ano", "Chceš-li to, tak ano"},
        {"appended_smiley_and_phrase_left_out_the_word_before_whole", "rekl to murphy :-/ PeACE!!",
         "Řekl to Murphy"},
        {"word_without_candidate_capitalised_at_a_sentence_start", "blbzkt. kumor rekl",
         "Blbzkt. Kumor řekl"},
        {"line_after_an_underline_starts_a_sentence",
         "uvod do pouzhitiii tohoto programu pro vshechny\n=======\ntento program yde",
         "Úvod do použití tohoto programu pro všechny\n=======\nTento program jde"},
        {"appended_smiley_and_phrase_left_out_and_the_line_end_kept",
         "to yde. :-*** *LoVE**\npak shel domuuu\nbylo to v dobe kdy jsme tam byli :-*** "
         "*LoVE**\nkdyz to shlo",
         "To jde.\nPak šel domů\nBylo to v době kdy jsme tam byli\nkdyž to šlo"},
        {"unknown_word_without_a_vowel_is_an_acronym", "pomociii tftp a lvm, hmm",
         "Pomocí TFTP a LVM, hmm"},
        {"word_ending_in_a_short_babble_word_stays_whole", "hroznaaa tragedii", "Hrozná tragédii"},
        {"dictionary_form_the_counts_lack_stays", "bez smrti", "Bez smrti"},
        {"acronyms_the_texts_write_in_capitals", "mam 12 gb a obraz iso", "Mám 12 GB a obraz ISO"},
        {"texts_capitals_beat_the_dictionary_s_mixed_case", "maaam 256 mb pameti",
         "Mám 256 MB paměti"},
        {"dictionary_capitals_the_texts_write_lower_dropped", "tak apt is", "Tak apt is"},
        {"dictionary_word_the_texts_shout_stays_lower", "to ye pravda", "To je pravda"},
        {"full_stop_of_an_abbreviation_ends_no_sentence", "to yde, naprz. kdyz chcesh",
         "To jde, např. když chceš"},
        {"options_and_settings_stay_lower", "dejte vga=normal fb=false a --no-cd",
         "Dejte vga=normal fb=false a --no-cd"},
        {"line_of_six_words_without_a_closing_mark_is_a_heading",
         "pak to ye v tom meste\nkdyz to yde", "Pak to je v tom městě\nKdyž to jde"},
        {"file_extension_stays_lower", "soubor .iso a foto-001.iso", "Soubor .iso a foto-001.iso"},
        {"full_stop_after_a_link_ends_the_sentence", "viz http://ab.cz/a. pak to yde",
         "Viz http://ab.cz/a. Pak to jde"},
        {"numbers_smileys_emoji_links_untouched",
         "mam 12 kcz :-) \xF0\x9F\x98\x80 http://ab.cz/sobe mp3",
         "Mám 12 Kč :-) \xF0\x9F\x98\x80 http://ab.cz/sobe mp3"},
    };
    // One Fixer serves all the rows, so a result must not depend on the texts mended before it. A
    // failed row is named by the trace and the rest still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixer->Mend(c.chat), c.mended);
    }
}

TEST_F(DictionaryTest, ExplainsEachMendedWord) {
    int notes = 0;
    const auto fixer = Open(notes);
    std::string explain;
    EXPECT_EQ(fixer->Mend("on mel pravdu", &explain), "On měl pravdu");
    // Only the fixed parts of the line are matched, leaving the figures after "channel" and
    // "context" free to change. The typed word is listed as a candidate beside the one that won.
    EXPECT_NE(explain.find("mel -> měl: mel (channel "), std::string::npos) << explain;
    EXPECT_NE(explain.find(", měl (channel "), std::string::npos) << explain;
    EXPECT_NE(explain.find(", context "), std::string::npos) << explain;
}

// The steps build on one another: each rebuild leaves the whole cache that the next step then
// damages, cuts or makes stale.
TEST_F(DictionaryTest, CacheIsReusedAndRebuiltWhenStaleOrDamaged) {
    int notes = 0;
    // The Fixer is dropped at once; only the file on disk carries over to the next Open.
    Open(notes);
    ASSERT_EQ(notes, 1);
    Open(notes);
    EXPECT_EQ(notes, 0) << "a valid cache is used as it is";

    {  // damaged: one byte of the forms flipped
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. The block closes the stream, so the changed byte is on disk before the next
        // Open.
        std::fstream file(location_.cache, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the tenth byte from the end and leaves the length as it was, so a check of
        // the size alone would not notice.
        file.seekp(static_cast<std::streamoff>(fs::file_size(location_.cache) - 10));
        file.put('#');
    }
    auto fixer = Open(notes);
    EXPECT_EQ(notes, 1) << "a damaged cache is rebuilt";
    // Shows that the rebuilt forms are usable, not just that a rebuild was noted.
    EXPECT_EQ(fixer->Mend("mel"), "Měl");

    fs::resize_file(location_.cache, 1000);  // cut short
    Open(notes);
    EXPECT_EQ(notes, 1) << "a cut cache is rebuilt";

    // stale: a dictionary other than the one the cache was made from
    const fs::path copy = cache_dir_ / "cs";
    // The copies hold the same bytes under other names while location_.cache stays put, so the
    // expected rebuild cannot come from a difference in content.
    fs::copy_file(location_.dic, copy.string() + ".dic");
    fs::copy_file(location_.aff, copy.string() + ".aff");
    location_.dic = copy.string() + ".dic";
    location_.aff = copy.string() + ".aff";
    Open(notes);
    EXPECT_EQ(notes, 1) << "a cache of another dictionary file is rebuilt";
}

// kudrnej -r --fix on several threads writes one thread's bytes, and the
// same --explain lines: paragraphs of typed Czech, Kudrnej's output and chat,
// long enough for many pieces.
TEST_F(DictionaryTest, KudrnejOnThreadsWritesOneThreadsBytes) {
    std::string text;
    // The shift binds before the comparison, so the text grows to at least 3 MiB. The remainders
    // by 3, 5 and 7 mix line ends, blank lines and smileys in a pattern that repeats only every
    // 105 rounds; the running number still makes each round's text differ.
    for (int i = 0; text.size() < 3u << 20; ++i) {
        text += "mel bych yit k sobe, rekl " + std::to_string(i) + ". ahoj yohne :D\n";
        text += i % 3 ? "ze jsem to pise rika dekuji mene\r\n" : "Měl jsem pravdu, že?\n";
        text += i % 5 ? "\n" : " \t\n";
        if (i % 7 == 0) text += "on to nerzeshil :-/ PeACE!!\n\n";
    }
    const fs::path in = cache_dir_ / "in";
    roz::testing::WriteFile(in, text);
    const auto run = [&](const char* threads) {
        return roz::testing::RunKudrnej(KUDRNEJ_PATH,
                                        {.args = {"-r", "--fix", "--explain", threads},
                                         .input = in,
                                         .output = cache_dir_ / "out",
                                         .errors = cache_dir_ / "err",
                                         .folder = {},
                                         .sink = roz::testing::Sink::File,
                                         .locale = {"LC_ALL=C.UTF-8"},
                                         .environment = {"XDG_CACHE_HOME=" + cache_dir_.string()}});
    };
    run("--threads=1");  // builds the cache, which it notes
    // The run to compare with is the second one, because the first also notes the building of the
    // cache and its error output would differ from the later runs.
    const roz::testing::Outcome one = run("--threads=1");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"--threads=2", "--threads=4"}) {
        SCOPED_TRACE(threads);
        const roz::testing::Outcome many = run(threads);
        EXPECT_EQ(many.status, 0);
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(many.out == one.out);
        EXPECT_TRUE(many.err == one.err);
    }
}

// A plain TEST, so it also runs where the dictionary is not installed.
TEST(DictionaryMissingTest, NamesThePackage) {
    Location location = roz::lexicon::SystemLocation();
    location.dic = "/nonexistent/cs_CZ.dic";
    location.aff = "/nonexistent/cs_CZ.aff";
    try {
        Fixer::Open(location, nullptr);
        // Reached only if Open returns. An exception of another type passes the handler by and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const roz::lexicon::DictionaryMissing& e) {
        EXPECT_NE(std::string(e.what()).find("hunspell-cs"), std::string::npos) << e.what();
    }
}

}  // namespace
