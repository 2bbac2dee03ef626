// SPDX-License-Identifier: MIT
// kudrnej and rozedazoz answer in the user's language: Czech from the
// catalogue under a Czech locale, English under any other. Each row runs the
// real program with only the language settings it names (the rest of the
// test's environment as it is, LANGUAGE unset unless the row sets it). The
// Czech locale is the one the tests make in the build folder (LOCPATH), so
// the machine needs none of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kudrnej_runner.h"

namespace {

namespace fs = std::filesystem;

const std::string kLocpath = "LOCPATH=" ROZ_TEST_LOCALE_DIR;
const std::vector<std::string> kCzech = {"LC_ALL=cs_CZ.UTF-8", kLocpath};
const std::vector<std::string> kEnglish = {"LC_ALL=C.UTF-8"};

struct LanguageRow {
    const char* name;
    const char* program;
    std::vector<std::string> locale;
    std::vector<std::string> args;
    std::string input;
    int status;
    bool on_stderr;    // the line checked: the first of standard error, else of standard output
    std::string line;  // that line, or its start when `prefix`
    bool prefix = false;
};

// The row's name in gtest's messages and in ctest's list.
void PrintTo(const LanguageRow& row, std::ostream* os) { *os << row.name; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<LanguageRow> Rows() {
    std::vector<LanguageRow> rows = {
        {"czech_help",
         KUDRNEJ_PATH,
         kCzech,
         {"--help"},
         "",
         0,
         false,
         "Použití: kudrnej [VOLBA]... [SOUBOR]..."},
        {"english_help",
         KUDRNEJ_PATH,
         kEnglish,
         {"--help"},
         "",
         0,
         false,
         "Usage: kudrnej [OPTION]... [FILE]..."},
        {"czech_usage_error",
         KUDRNEJ_PATH,
         kCzech,
         {"--case=nahodne"},
         "",
         2,
         true,
         "kudrnej: neplatná hodnota --case „nahodne“: použijte off, alternating nebo random; "
         "zkuste „kudrnej --help“"},
        {"english_usage_error",
         KUDRNEJ_PATH,
         kEnglish,
         {"--case=nahodne"},
         "",
         2,
         true,
         "kudrnej: invalid --case 'nahodne': use off, alternating or random; try 'kudrnej "
         "--help'"},
        {"czech_unknown_option",
         KUDRNEJ_PATH,
         kCzech,
         {"-x"},
         "",
         2,
         true,
         "kudrnej: neznámá volba „-x“; zkuste „kudrnej --help“"},
        // The system's own text for the error follows; in Czech only where
        // the C library's Czech messages are installed.
        {"czech_file_error",
         KUDRNEJ_PATH,
         kCzech,
         {"chybi.txt"},
         "",
         1,
         true,
         "kudrnej: nelze přečíst „chybi.txt“: ",
         true},
        {"english_file_error",
         KUDRNEJ_PATH,
         kEnglish,
         {"chybi.txt"},
         "",
         1,
         true,
         "kudrnej: cannot read 'chybi.txt': No such file or directory"},
        {"czech_encoding_error",
         KUDRNEJ_PATH,
         kCzech,
         {},
         "ab\xFF",
         1,
         true,
         "kudrnej: standardní vstup: na pozici 2 (v bajtech) není platné UTF-8; je-li to "
         "text ve Windows-1250, použijte --encoding=windows-1250"},
        {"czech_engine_error",
         KUDRNEJ_PATH,
         kCzech,
         {"--case=random", "--modulus=0"},
         "ahoj",
         1,
         true,
         "kudrnej: dělení nulou"},
        {"english_engine_error",
         KUDRNEJ_PATH,
         kEnglish,
         {"--case=random", "--modulus=0"},
         "ahoj",
         1,
         true,
         "kudrnej: Division by zero"},
        // The usual order: LANG alone, LC_MESSAGES over LANG, LC_ALL over both,
        // and LANGUAGE's list over the locale when the locale is not C.
        {"lang_alone_gives_czech",
         KUDRNEJ_PATH,
         {"LANG=cs_CZ.UTF-8", kLocpath},
         {"--help"},
         "",
         0,
         false,
         "Použití: kudrnej [VOLBA]... [SOUBOR]..."},
        {"lc_messages_over_lang",
         KUDRNEJ_PATH,
         {"LANG=C.UTF-8", "LC_MESSAGES=cs_CZ.UTF-8", kLocpath},
         {"--help"},
         "",
         0,
         false,
         "Použití: kudrnej [VOLBA]... [SOUBOR]..."},
        {"lc_all_over_lc_messages",
         KUDRNEJ_PATH,
         {"LC_ALL=C.UTF-8", "LC_MESSAGES=cs_CZ.UTF-8", kLocpath},
         {"--help"},
         "",
         0,
         false,
         "Usage: kudrnej [OPTION]... [FILE]..."},
        {"language_list_over_locale",
         KUDRNEJ_PATH,
         {"LC_ALL=cs_CZ.UTF-8", "LANGUAGE=en", kLocpath},
         {"--help"},
         "",
         0,
         false,
         "Usage: kudrnej [OPTION]... [FILE]..."},
        {"no_language_set_gives_english",
         KUDRNEJ_PATH,
         {},
         {"--help"},
         "",
         0,
         false,
         "Usage: kudrnej [OPTION]... [FILE]..."},
    };
#ifdef ROZEDAZOZ_PATH
    rows.push_back({"window_czech_help",
                    ROZEDAZOZ_PATH,
                    kCzech,
                    {"--help"},
                    "",
                    0,
                    false,
                    "Použití: rozedazoz [VOLBA]..."});
    rows.push_back({"window_english_help",
                    ROZEDAZOZ_PATH,
                    kEnglish,
                    {"--help"},
                    "",
                    0,
                    false,
                    "Usage: rozedazoz [OPTION]..."});
#endif
    return rows;
}

class Language : public ::testing::TestWithParam<LanguageRow> {};

TEST_P(Language, AnswersInTheUsersLanguage) {
    const LanguageRow& row = GetParam();
    std::string pattern = (fs::temp_directory_path() / "language-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    roz::testing::WriteFile(dir / "stdin", row.input);
    const auto outcome = roz::testing::RunKudrnej(row.program, {.args = row.args,
                                                                .input = dir / "stdin",
                                                                .output = dir / "stdout",
                                                                .errors = dir / "stderr",
                                                                .folder = dir,
                                                                .locale = row.locale});
    fs::remove_all(dir);
    EXPECT_EQ(outcome.status, row.status) << outcome.err;
    const std::string line = FirstLine(row.on_stderr ? outcome.err : outcome.out);
    if (row.prefix) {
        EXPECT_TRUE(line.starts_with(row.line)) << line;
    } else {
        EXPECT_EQ(line, row.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Language, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<LanguageRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
