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
#include "lexicon/lexicon.h"

namespace {

namespace fs = std::filesystem;
using roz::lexicon::Fixer;
using roz::lexicon::Location;

class DictionaryTest : public testing::Test {
protected:
    void SetUp() override {
        location_ = roz::lexicon::SystemLocation();
        if (!fs::exists(location_.dic))
            GTEST_SKIP() << location_.dic << " missing: install hunspell-cs";
        cache_dir_ =
            fs::path(testing::TempDir()) / ("roz-dictionary-" + std::to_string(::getpid()));
        fs::create_directories(cache_dir_);
        location_.cache = (cache_dir_ / "cs_CZ.forms").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(cache_dir_, ignored);
    }
    // Opens the mode; counts the lines it notes (one when it builds the cache).
    std::unique_ptr<Fixer> Open(int& notes) {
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
    const Case cases[] = {
        {"hacky_the_forward_rows_flatten", "mel bych yit k sobe", "Měl bych jít k sobě"},
        {"w_and_j_of_foreign_words", "ahoj yohne, mash vindovs?", "Ahoj Johne, máš Windows?"},
        {"faulty_reverse_row_r_caron", "on to nerzeshil", "On to neřešil"},
        {"faulty_reverse_row_prefix", "byly przerziiikaaany", "Byly přeříkány"},
        {"faulty_reverse_row_long_i", "bez preeemiiii", "Bez prémií"},
        {"sentence_starts_and_names", "byl v praze. pak shel domuuu", "Byl v Praze. Pak šel domů"},
        {"word_without_candidate_left_alone", "slovo blbzkt tu", "Slovo blbzkt tu"},
        {"line_after_a_heading_starts_a_sentence", "uvod\nkdyz to yde, yde to",
         "Úvod\nKdyž to jde, jde to"},
        {"line_after_a_colon_starts_a_sentence", "rekl mi to takhle:\nkdyz to yde",
         "Řekl mi to takhle:\nKdyž to jde"},
        {"long_line_runs_on_into_the_next", "bylo to v dobe kdy jsme tam byli\nkdyz to shlo",
         "Bylo to v době kdy jsme tam byli\nkdyž to šlo"},
        {"word_a_forward_row_between_spaces_replaced", "ye to teda dobry", "Je to tedy dobrý"},
        {"word_a_reverse_row_between_spaces_replaced", "pan de la fontaine", "Pan de la Fontaine"},
        {"initial_of_a_name_gets_the_likeliest_capital", "napsal y. novak", "Napsal J. Novák"},
        {"lone_letter_without_a_full_stop_is_no_initial", "osa y ye svislaaa", "Osa Y je svislá"},
        {"unknown_word_beats_a_form_with_an_accent_the_rules_keep", "rekl to demokritos",
         "Řekl to demokritos"},
        {"word_of_a_package_or_host_name_stays_lower",
         "balik debian-installer na ftp.debian.org pro debian",
         "Balík debian-installer na ftp.debian.org pro Debian"},
        {"word_the_texts_capitalise_only_in_menu_paths_stays_lower", "dalshi mozhnosti",
         "Další možnosti"},
        {"line_after_a_numbered_heading_starts_a_sentence",
         "b.2. pouzhitiii tohoto parametru pro tuto volbu\npriprava systemu",
         "B.2. Použití tohoto parametru pro tuto volbu\nPříprava systému"},
        {"letter_of_a_section_number_and_paths", "viz d.2 a /dev/sda", "Viz D.2 a /dev/sda"},
        {"hyphenated_word_at_a_sentence_start", "chcesh-li to, tak ano", "Chceš-li to, tak ano"},
        {"words_run_together_where_a_smiley_was_taken_out", "rekl to murphy :-/ PeACE!!",
         "Řekl to Murphy peace!!"},
        {"quoted_title_takes_a_capital_a_quoted_word_stays",
         "viz kapitola „prziprava souboruuu“ a „newt“", "Viz kapitola „Příprava souborů“ a „nevt“"},
        {"acronym_run_together_with_digits_in_capitals", "obraz iso9660 na usb3 a 64bit",
         "Obraz ISO9660 na USB3 a 64bit"},
        {"word_without_candidate_capitalised_at_a_sentence_start", "blbzkt. kumor rekl",
         "Blbzkt. Kumor řekl"},
        {"title_in_straight_quotes_takes_a_capital", "guth, \"spoleczenskyyy katechismus\"",
         "Guth, \"Společenský katechismus\""},
        {"line_after_an_underline_starts_a_sentence",
         "uvod do pouzhitiii tohoto programu pro vshechny\n=======\ntento program yde",
         "Úvod do použití tohoto programu pro všechny\n=======\nTento program jde"},
        {"appended_smiley_and_phrase_leave_the_line_end_as_it_was",
         "to yde. :-*** *LoVE**\npak shel domuuu\nbylo to v dobe kdy jsme tam byli :-*** "
         "*LoVE**\nkdyz to shlo",
         "To jde. :-*** *Love**\nPak šel domů\nBylo to v době kdy jsme tam byli :-*** "
         "*love**\nkdyž to šlo"},
        {"unknown_word_without_a_vowel_is_an_acronym", "pomociii tftp a lvm, hmm",
         "Pomocí TFTP a LVM, hmm"},
        {"word_ending_in_a_short_babble_word_stays_whole", "hroznaaa tragedii", "Hrozná tragédii"},
        {"dictionary_form_the_counts_lack_stays", "bez smrti", "Bez smrti"},
        {"acronyms_the_texts_write_in_capitals", "mam 12 gb a obraz iso", "Mám 12 GB a obraz ISO"},
        {"texts_capitals_beat_the_dictionary_s_mixed_case", "maaam 256 mb pameti",
         "Mám 256 MB paměti"},
        {"dictionary_capitals_the_texts_write_lower_dropped", "tak apt is", "Tak apt is"},
        {"dictionary_word_the_texts_shout_stays_lower", "to ye pravda", "To je pravda"},
        {"acronym_the_dictionary_has_beside_a_lower_case_word", "vypal to na cd do pc",
         "Vypal to na CD do PC"},
        {"unknown_word_a_known_one_with_a_czech_ending", "s debianem a dosem",
         "S Debianem a DOSem"},
        {"acronym_joined_to_a_lower_case_word_is_part_of_a_name",
         "balik gnome-help a preseed/url na cd-rom", "Balík gnome-help a preseed/url na CD-ROM"},
        {"full_stop_of_an_abbreviation_ends_no_sentence", "to yde, naprz. kdyz chcesh",
         "To jde, např. když chceš"},
        {"function_keys_in_capitals", "zmacknete f1 nebo alt+f4, ne f13",
         "Zmáčkněte F1 nebo Alt+F4, ne f13"},
        {"name_broken_over_two_lines_at_its_hyphen_stays_lower", "balik debian-\ninstaller",
         "Balík debian-\ninstaller"},
        {"quoted_code_stays_lower_czech_quotes_do_not_count",
         "spustte \u2018ssh\u2019 a \u2018/etc/dhcp\u2019, \u201Aiso\u2018 ano",
         "Spusťte \u2018ssh\u2019 a \u2018/etc/dhcp\u2019, \u201AISO\u2018 ano"},
        {"options_and_settings_stay_lower", "dejte vga=normal fb=false a --no-cd",
         "Dejte vga=normal fb=false a --no-cd"},
        {"keys_of_a_shortcut_capitalised", "zmacknete ctrl+alt+tab nebo super+s",
         "Zmáčkněte Ctrl+Alt+Tab nebo Super+S"},
        {"keys_in_the_notation_of_gnu_manuals_capitalised",
         "zkuste c-xxx c-f a m-w, pak c-m-w a m-<", "Zkuste C-x C-f a M-v, pak C-M-v a M-<"},
        {"name_of_a_key_after_the_word_for_key_capitalised",
         "stisknete klaaawesu super, klaaawesu meta nebo klaaawesu na krayi",
         "Stiskněte klávesu Super, klávesu META nebo klávesu na kraji"},
        {"label_after_the_word_for_a_button_capitalised",
         "kliknete na tlacziiitko pouzhiiit, tlacziiitko wlastnosti nebo tlacziiitka myshi",
         "Klikněte na tlačítko Použít, tlačítko Vlastnosti nebo tlačítka myši"},
        {"unknown_word_after_a_name_or_an_initial_is_a_surname",
         "potkal ysem petra qrdlinga a k. zmrzlinga wczera",
         "Potkal jsem Petra Kvrdlinga a K. Zmrzlinga včera"},
        {"abbreviation_the_rules_turned_into_a_word_restored_where_abbreviations_stand",
         "to ye soubor, ty. texxxt (my. tak) a ty. ye tady",
         "To je soubor, tj. text (mj. tak) a ty. Je tady"},
        {"line_of_six_words_without_a_closing_mark_is_a_heading",
         "pak to ye v tom meste\nkdyz to yde", "Pak to je v tom městě\nKdyž to jde"},
        {"czech_word_beside_czech_words_beats_a_word_the_dictionary_lacks", "pak necht to yde",
         "Pak nechť to jde"},
        {"czech_word_beside_czech_words_beats_one_the_dictionary_has_only_in_capitals",
         "rekl at pak yde", "Řekl ať pak jde"},
        {"title_after_the_number_of_an_underlined_heading_starts_a_sentence",
         "1 uvod\n******\nb.2 co ye debian?\n========\nviz b.2 tam",
         "1 Úvod\n******\nB.2 Co je Debian?\n========\nViz B.2 tam"},
        {"file_extension_stays_lower", "soubor .iso a foto-001.iso", "Soubor .iso a foto-001.iso"},
        {"full_stop_after_a_link_ends_the_sentence", "viz http://ab.cz/a. pak to yde",
         "Viz http://ab.cz/a. Pak to jde"},
        {"acronym_the_text_spells_out_in_capitals_its_foreign_words_capitalised",
         "adresa uri (uniform resource identifier), pak uri a logical volume management (lvm), "
         "welka obrazowa mapa (vom) a vom",
         "Adresa URI (Uniform Resource Identifier), pak URI a Logical Volume Management (LVM), "
         "velká obrazová mapa (VOM) a VOM"},
        {"unknown_word_alone_in_brackets_after_a_word_is_an_acronym_a_known_one_stays",
         "kabel pro paralelni port (plip) a plip, reka (morawa)",
         "Kabel pro paralelní port (PLIP) a PLIP, řeka (Morava)"},
        {"numbers_smileys_emoji_links_untouched",
         "mam 12 kcz :-) \xF0\x9F\x98\x80 http://ab.cz/sobe mp3",
         "Mám 12 Kč :-) \xF0\x9F\x98\x80 http://ab.cz/sobe mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string restored = roz::RestoreText(c.chat, {}, vocabulary);
        EXPECT_EQ(fixer->Mend(restored), c.mended) << "restored: " << restored;
    }
}

TEST_F(DictionaryTest, ExplainsEachMendedWord) {
    int notes = 0;
    const auto fixer = Open(notes);
    std::string explain;
    EXPECT_EQ(fixer->Mend("on mel pravdu", &explain), "On měl pravdu");
    EXPECT_NE(explain.find("mel -> měl: měl "), std::string::npos) << explain;
    EXPECT_NE(explain.find("(most frequent)"), std::string::npos) << explain;
}

TEST_F(DictionaryTest, CacheIsReusedAndRebuiltWhenStaleOrDamaged) {
    int notes = 0;
    Open(notes);
    ASSERT_EQ(notes, 1);
    Open(notes);
    EXPECT_EQ(notes, 0) << "a valid cache is used as it is";

    {  // damaged: one byte of the forms flipped
        std::fstream file(location_.cache, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(fs::file_size(location_.cache) - 10));
        file.put('#');
    }
    auto fixer = Open(notes);
    EXPECT_EQ(notes, 1) << "a damaged cache is rebuilt";
    EXPECT_EQ(fixer->Mend("mel"), "Měl");

    fs::resize_file(location_.cache, 1000);  // cut short
    Open(notes);
    EXPECT_EQ(notes, 1) << "a cut cache is rebuilt";

    // stale: a dictionary other than the one the cache was made from
    const fs::path copy = cache_dir_ / "cs";
    fs::copy_file(location_.dic, copy.string() + ".dic");
    fs::copy_file(location_.aff, copy.string() + ".aff");
    location_.dic = copy.string() + ".dic";
    location_.aff = copy.string() + ".aff";
    Open(notes);
    EXPECT_EQ(notes, 1) << "a cache of another dictionary file is rebuilt";
}

TEST(DictionaryMissingTest, NamesThePackage) {
    Location location = roz::lexicon::SystemLocation();
    location.dic = "/nonexistent/cs_CZ.dic";
    location.aff = "/nonexistent/cs_CZ.aff";
    try {
        Fixer::Open(location, nullptr);
        FAIL() << "no error";
    } catch (const roz::lexicon::DictionaryMissing& e) {
        EXPECT_NE(std::string(e.what()).find("hunspell-cs"), std::string::npos) << e.what();
    }
}

}  // namespace
