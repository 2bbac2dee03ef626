// SPDX-License-Identifier: MIT
// The real kudrnej binary, run with files, standard input and output targets
// of its own, checked for its exact output, messages and exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/simd.h"
#include "engine/store.h"
#include "engine/transform.h"
#include "kudrnej_runner.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

using roz::testing::Outcome;
using roz::testing::Sink;

// Runs the built program as a separate process in a fresh temporary folder for each test and
// compares what it writes and how it ends with exact expectations. The fixture writes the standard
// input to a file, starts the program there and hands back an Outcome. Short cases carry their
// expected bytes in tables; for seeded and large runs the expected text comes from calling the
// engine in the test process with the same seed and settings. The later tests use input larger
// than one read block to check what has already been written when a run fails.
class Kudrnej : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a modifiable string, and
    // dir_ is taken from it only afterwards. When the folder cannot be made, the ASSERT leaves
    // SetUp and GoogleTest skips the test body.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kudrnej-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes everything in the folder, including the captured streams and files a test left
    // behind.
    void TearDown() override { fs::remove_all(dir_); }

    // The call inside needs its full qualification, since the member of the same name hides the
    // free function.
    void WriteFile(const std::string& name, const std::string& bytes) const {
        roz::testing::WriteFile(dir_ / name, bytes);
    }

    // Runs kudrnej in the test's own folder with `input` on standard input.
    Outcome Run(const std::vector<std::string>& args, const std::string& input,
                Sink sink = Sink::File) const {
        // The four stream files have names with a leading dot, which keeps them apart from the
        // files the rows create. Each run in a test reuses them, so results must be taken from the
        // returned Outcome and not from the folder. As the program runs in dir_, a plain name such
        // as a.txt in the arguments means the file WriteFile made.
        WriteFile(".stdin", input);
        return roz::testing::RunKudrnej(KUDRNEJ_PATH, {.args = args,
                                                       .input = dir_ / ".stdin",
                                                       .output = dir_ / ".stdout",
                                                       .errors = dir_ / ".stderr",
                                                       .folder = dir_,
                                                       .sink = sink});
    }

    // Set by SetUp; WriteFile and Run need it, so neither may be called earlier.
    fs::path dir_;
};

// Settings that make a forward run deterministic apart from its rules.
const std::vector<std::string> kRulesOnly = {"--seed=1", "--case=off", "--no-smiley",
                                             "--no-babble"};

// The first list is taken by value, so kRulesOnly stays as it is for the other rows. The added
// arguments come last, which lets them include file names.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Used for one long line without a break: the 24-byte unit repeated 12000 times makes 288000
// bytes.
std::string Repeat(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// One run of the program and all it must produce. The streams are compared byte for byte, so a row
// that expects an empty err also proves that no warning was printed.
struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string input;                                       // standard input
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    int status;
    std::string out;  // exact standard output
    std::string err;  // exact standard error
};

// The rows share one temporary folder, so each creates its files before the run and removes them
// after it.
TEST_F(Kudrnej, Rows) {
    // The end of the message for refused UTF-8, with the line break that closes it.
    const std::string kBadUtf8Hint = "; if it is Windows-1250 text, use --encoding=windows-1250\n";
    // In the alternating case, characters that are not letters take a turn too: in "žluťoučký kůň"
    // the space is character 9, so the k at 10 is a capital. For the same reason a byte-order mark
    // in a later file shifts the case: after "Ab" it is character 2, so c at 3 stays small and D
    // at 4 is a capital. Offsets in messages count bytes from the start of their input:
    // "ok\nok\ncena " is 3 + 3 + 5 = 11, and a leading mark adds its 3 bytes, as in 3 + 3 = 6.
    const std::vector<Row> rows = {
        // Both directions with known results.
        {"forward rules", kRulesOnly, "Ahoj světe", {}, 0, "ayoy swete", ""},
        {"forward alternating case",
         {"--no-replace", "--no-smiley", "--no-babble"},
         "žluťoučký kůň",
         {},
         0,
         "ŽlUťOuČkÝ KůŇ",
         ""},
        {"forward random case with M = 1 lower-cases every letter",
         {"--case=random", "--modulus=1", "--range=4", "--no-replace", "--no-smiley",
          "--no-babble"},
         "AHOJ Světe",
         {},
         0,
         "ahoj světe",
         ""},
        {"reverse with its defaults", {"-r"}, "Shkola ye hustaaa", {}, 0, "škola je hustá", ""},
        {"reverse with case off keeps the capitals",
         {"--reverse", "--case=off"},
         "SHKOLA",
         {},
         0,
         "šKOLA",
         ""},
        {"reverse without rules only lower-cases",
         {"-r", "--no-replace"},
         "Ahoj VOLE",
         {},
         0,
         "ahoj vole",
         ""},
        {"line breaks are kept as they come",
         Join(kRulesOnly, {}),
         "Ahoj\r\nsvěte\n",
         {},
         0,
         "ayoy\r\nswete\n",
         ""},
        {"--keep-links leaves addresses and mentions, forward",
         Join(kRulesOnly, {"--keep-links"}),
         "Ahoj www.seznam.cz/jak světe, piš na jana.novakova@seznam.cz. @vojta",
         {},
         0,
         "ayoy www.seznam.cz/jak swete kua, pish na jana.novakova@seznam.cz. @vojta",
         ""},
        {"--keep-links leaves addresses and mentions, reverse",
         {"-r", "--keep-links"},
         "Shkola ye hustaaa, viz WWW.Idnes.CZ/jkl?q=1 a Jana@Seznam.CZ.",
         {},
         0,
         "škola je hustá, viz WWW.Idnes.CZ/jkl?q=1 a Jana@Seznam.CZ.",
         ""},
        {"--keep-links finds links across read blocks on one long line",
         {"-r", "--no-replace", "--keep-links"},
         Repeat("Kvak WWW.Seznam.CZ/Kvak ", 12000),
         {},
         0,
         Repeat("kvak WWW.Seznam.CZ/Kvak ", 12000),
         ""},
        {"empty input gives empty output", {}, "", {}, 0, "", ""},
        {"empty input with M = 0 is no error", {"--case=random", "--modulus=0"}, "", {}, 0, "", ""},
        // Several inputs are one text.
        {"files and standard input in order",
         {"-r", "a.txt", "-", "b.txt"},
         "ye ",
         {{"a.txt", "Shkola "}, {"b.txt", "hustaaa"}},
         0,
         "škola je hustá",
         ""},
        {"a character may span two files",
         {"-r", "p1", "p2"},
         "",
         {{"p1", "HUST\xC3"}, {"p2", "\x81"}},
         0,
         "hustá",
         ""},
        {"-- ends the options",
         {"-r", "--", "--case=off"},
         "",
         {{"--case=off", "SHKOLA"}},
         0,
         "škola",
         ""},
        // Windows-1250 in and out.
        {"windows-1250 reverse",
         {"-r", "--encoding=windows-1250"},
         "Shkola ye hustaaa",
         {},
         0,
         "\x9Akola je hust\xE1",
         ""},
        {"windows-1250 forward",
         {"--encoding=windows-1250", "--no-replace", "--no-smiley", "--no-babble"},
         "\x9Elu\x9Dou\xE8k\xFD",
         {},
         0,
         "\x8El\x55\x9DOu\xC8k\xDD",
         ""},
        {"windows-1250 rules",
         Join(kRulesOnly, {"--encoding=windows-1250"}),
         "sv\xECt",
         {},
         0,
         "swet",
         ""},
        // Usage errors: exit 2, one line, nothing written.
        {"unknown option",
         {"--frobnicate"},
         "x",
         {},
         2,
         "",
         "kudrnej: unknown option '--frobnicate'; try 'kudrnej --help'\n"},
        {"modulus that is no integer",
         {"--modulus=two"},
         "x",
         {},
         2,
         "",
         "kudrnej: invalid --modulus 'two': not a 32-bit integer; try 'kudrnej --help'\n"},
        {"seed out of range",
         {"--seed=4294967296"},
         "x",
         {},
         2,
         "",
         "kudrnej: invalid --seed '4294967296': not a number from 0 to 4294967295; try "
         "'kudrnej --help'\n"},
        // Refused input: exit 1, nothing written even when an earlier input was fine.
        {"missing file after a good one",
         {"a.txt", "missing.txt"},
         "",
         {{"a.txt", "ahoj"}},
         1,
         "",
         "kudrnej: cannot read 'missing.txt': No such file or directory\n"},
        {"a folder is no file", {"."}, "", {}, 1, "", "kudrnej: cannot read '.': Is a directory\n"},
        {"invalid UTF-8 names the file and the offset",
         {"ok.txt", "bad.txt"},
         "",
         {{"ok.txt", "ahoj "}, {"bad.txt", "sv\xECte"}},
         1,
         "",
         "kudrnej: bad.txt: not valid UTF-8 at byte offset 2" + kBadUtf8Hint},
        {"invalid UTF-8 on standard input",
         {},
         "\xE1",
         {},
         1,
         "",
         "kudrnej: standard input: not valid UTF-8 at byte offset 0" + kBadUtf8Hint},
        {"lines before a character cut off at the end: nothing written",
         {"-r"},
         "ok\nok\ncena \xE2\x82",
         {},
         1,
         "",
         "kudrnej: standard input: not valid UTF-8 at byte offset 11" + kBadUtf8Hint},
        {"undefined windows-1250 byte",
         {"--encoding=windows-1250"},
         "ab\x81",
         {},
         1,
         "",
         "kudrnej: standard input: byte 0x81 at byte offset 2 is not a Windows-1250 character\n"},
        {"division by zero",
         {"--case=random", "--modulus=0", "--seed=3"},
         "ahoj",
         {},
         1,
         "",
         "kudrnej: Division by zero\n"},
        // A UTF-8 byte-order mark at the very start is no text: the case
        // change starts after it, and it comes back first.
        {"a byte-order mark is taken off and written back first",
         {"--no-replace", "--no-smiley", "--no-babble"},
         "\xEF\xBB\xBF"
         "ahoj",
         {},
         0,
         "\xEF\xBB\xBF"
         "AhOj",
         ""},
        {"a byte-order mark before the reverse rules",
         {"-r"},
         "\xEF\xBB\xBF"
         "Shkola ye hustaaa",
         {},
         0,
         "\xEF\xBB\xBF"
         "škola je hustá",
         ""},
        {"a byte-order mark alone comes back alone", {}, "\xEF\xBB\xBF", {}, 0, "\xEF\xBB\xBF", ""},
        {"a byte-order mark at the start of a later file is text",
         {"--no-replace", "--no-smiley", "--no-babble", "a.txt", "b.txt"},
         "",
         {{"a.txt", "ab"},
          {"b.txt",
           "\xEF\xBB\xBF"
           "cd"}},
         0,
         "Ab\xEF\xBB\xBF"
         "cD",
         ""},
        {"a byte-order mark is counted in the offset of a refused byte",
         {},
         "\xEF\xBB\xBF"
         "ok \xFF",
         {},
         1,
         "",
         "kudrnej: standard input: not valid UTF-8 at byte offset 6" + kBadUtf8Hint},
        {"a byte-order mark is not written before a division by zero",
         {"--case=random", "--modulus=0"},
         "\xEF\xBB\xBF"
         "ahoj",
         {},
         1,
         "",
         "kudrnej: Division by zero\n"},
        {"with windows-1250 the same bytes are three letters",
         {"--encoding=windows-1250", "--no-replace", "--no-smiley", "--no-babble"},
         "\xEF\xBB\xBF"
         "ab",
         {},
         0,
         "\xCF\xBB\xAF"
         "aB",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [name, bytes] : row.files) WriteFile(name, bytes);
        const Outcome outcome = Run(row.args, row.input);
        // Non-fatal checks show status, output and message together when a row fails, and they let
        // the loop go on to the cleanup and the next row.
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        // Several rows use a.txt with different contents, and a file left over could hide a
        // failure to read the right one.
        for (const auto& file : row.files) fs::remove(dir_ / file.first);
    }
}

// The two runs also spell the option differently, once with an equals sign and once as a separate
// argument.
TEST_F(Kudrnej, SameSeedGivesTheEngineOutputEveryTime) {
    const std::string text = "Ahoj světe, kvílení je hustý! Jak se máš?\n";
    const Outcome first = Run({"--seed=20240917"}, text);
    const Outcome second = Run({"--seed", "20240917"}, text);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, second.out);

    // The expected text is made in this process from the same seed. TransformSettings{} stands for
    // a command line without other options, so the test also fails when the defaults of the
    // program and of the engine drift apart.
    auto generator = roz::Generator::Fixed(20240917);
    const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    const std::string engine =
        roz::MangleText(text, roz::TransformSettings{}, vocabulary, generator);
    // Since first and second were found equal, comparing one of them with the engine covers both.
    EXPECT_EQ(first.out, engine);
}

TEST_F(Kudrnej, SimdLevelFromTheEnvironment) {
    // The best level depends on the machine, so the expected message is put together at run time.
    const std::string best(roz::SimdName(roz::ProcessorSimd()));
    const std::string text = "Shkola ye hustaaa, kwetina w zahradze!\n";
    const std::string restored = "škola je hustá, kvetina v zahradze!\n";
    // A level that is refused is no error: the third row still expects status 0 and the full
    // result, with one line on standard error. On a processor whose best level is scalar the first
    // two rows are the same run.
    const struct {
        const char* name;
        std::string value;
        std::string err;
    } rows[] = {
        {"the narrowest level is taken without a word", "scalar", ""},
        {"the processor's own level is taken without a word", best, ""},
        {"an unknown level is refused with one line, and the best level runs", "avx512",
         "kudrnej: ROZ_SIMD=avx512: no such level on this processor; using " + best + "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Run has no parameter for the environment, so this test writes the standard input file
        // and calls the runner itself.
        WriteFile(".stdin", text);
        const Outcome outcome =
            roz::testing::RunKudrnej(KUDRNEJ_PATH, {.args = {"-r"},
                                                    .input = dir_ / ".stdin",
                                                    .output = dir_ / ".stdout",
                                                    .errors = dir_ / ".stderr",
                                                    .folder = dir_,
                                                    .environment = {"ROZ_SIMD=" + row.value}});
        EXPECT_EQ(outcome.status, 0);
        // The same text is expected at each level, since the choice of instructions may change the
        // speed but not the result.
        EXPECT_EQ(outcome.out, restored);
        EXPECT_EQ(outcome.err, row.err);
    }
}

TEST_F(Kudrnej, WriteErrors) {
    // A closed pipe ends kudrnej quietly by SIGPIPE, as it ends cat or sed
    // (`kudrnej big.txt | head`); any other write error is reported.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Sink sink;
        int status;
        int signal;
        std::string err;
    };
    // A process that ends by itself has an exit status and signal 0; one killed by a signal has
    // status -1 and the signal's number. The help rows repeat both cases because that text is
    // printed without transforming any input.
    const std::vector<Case> cases = {
        {"full disk", {}, Sink::DevFull, 1, 0, "kudrnej: write error: No space left on device\n"},
        {"closed pipe", {}, Sink::ClosedPipe, -1, SIGPIPE, ""},
        {"help to a full disk",
         {"--help"},
         Sink::DevFull,
         1,
         0,
         "kudrnej: write error: No space left on device\n"},
        {"help to a closed pipe", {"--help"}, Sink::ClosedPipe, -1, SIGPIPE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The captured output is not compared, as the sink here is meant to fail; status, signal
        // and message are what count.
        const Outcome outcome = Run(c.args, "Ahoj světe", c.sink);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.signal, c.signal);
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST_F(Kudrnej, HelpAndVersion) {
    const Outcome help = Run({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    // The expected text comes from the function the option parser declares, so a change to the
    // help needs no edit here.
    EXPECT_EQ(help.out, roz::cli::HelpText());
    EXPECT_EQ(help.err, "");

    const Outcome version = Run({"-V"}, "");
    EXPECT_EQ(version.status, 0);
    // The number is taken from kVersion, so only the words around it are fixed by this test.
    EXPECT_EQ(version.out, "kudrnej (Ri)rozedazoz " + std::string(roz::kVersion) + "\n");
}

}  // namespace

namespace {

// Several read blocks of Czech text with long and short lines, so that lines,
// two-byte letters and CR LF pairs are cut at block ends.
std::string LongCzechText() {
    // The lines differ in length and in their endings. The third has 1000 letters before its first
    // accented one and is 1015 bytes long with its line break.
    const std::string lines[] = {
        "Příliš žluťoučký kůň úpěl ďábelské ódy, ty vole!\r\n",
        "Ahoj, jak se máš? Mám se moc hezky. Chata, chleba, xylofon.\n",
        std::string(1000, 'a') + "ááá kvítek\n",
        "Vidím tě. Prosím, děkuju. Nikdy, trochu, hlava.\n",
    };
    std::string text;
    // The step of 7 modulo 4 takes the lines in the order 0, 3, 2, 1 and then starts again. The
    // loop stops at the first length of 600000 bytes or more, and the text is the same on each
    // call.
    for (std::size_t i = 0; text.size() < 600000; ++i) text += lines[i * 7 % 4];
    // The closing words have no line break, so the last line must be handled at the end of the
    // input and not at a newline.
    return text + "konec bez zalomení";
}

// Ends with the line break that closes the message, so it has to be the last part of an expected
// text.
const std::string kHint = "; if it is Windows-1250 text, use --encoding=windows-1250\n";

// Checks that splitting the input into read blocks leaves no trace in the output: the engine gets
// the same text in one piece.
TEST_F(Kudrnej, LargeInputIsTheWholeTextResult) {
    const std::string text = LongCzechText();
    const Outcome forward = Run({"--seed=7", "--case=random"}, text);
    EXPECT_EQ(forward.status, 0);
    EXPECT_EQ(forward.err, "");
    roz::TransformSettings settings;
    // Must match --case=random in the run above; the other settings keep the defaults that the
    // command line leaves alone too.
    settings.CaseMode = roz::TCaseMode::Random;
    auto generator = roz::Generator::Fixed(7);
    const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
    // A failed EXPECT_TRUE prints only the expression, while EXPECT_EQ would print both texts of
    // more than half a megabyte.
    EXPECT_TRUE(forward.out == roz::MangleText(text, settings, vocabulary, generator));

    // The mangled text goes back in through a named file, which covers large input from a file as
    // well as from standard input.
    WriteFile("in.txt", forward.out);
    const Outcome reverse = Run({"-r", "in.txt"}, "");
    EXPECT_EQ(reverse.status, 0);
    // The reference is the engine's own reverse result for the same mangled text, not the
    // original, which the reverse rules need not give back.
    EXPECT_TRUE(reverse.out == roz::RestoreText(forward.out, roz::TransformSettings{}, vocabulary));
}

TEST_F(Kudrnej, LaterBadInputStopsAfterTheOutputBefore) {
    // The output of the blocks read before the refused byte is already out.
    const std::string good = LongCzechText() + "\n";
    // The refused byte comes after three good ones, so the message has offset 3, counted from the
    // start of this file and not from the large input before it.
    WriteFile("bad.txt", "ok\n\xFF");
    // The lone dash puts standard input first, so the large good text is read before the bad file.
    const Outcome refused = Run(Join(kRulesOnly, {"-", "bad.txt"}), good);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "kudrnej: bad.txt: not valid UTF-8 at byte offset 3" + kHint);
    // The same settings and seed on the good input alone give the full output to compare with.
    const Outcome accepted = Run(kRulesOnly, good + "ok\n");
    EXPECT_EQ(accepted.status, 0);
    EXPECT_LE(refused.out.size(), accepted.out.size());
    // How much was written before the refusal depends on the block size, so the test asks only
    // that it is an exact beginning of the accepted output.
    EXPECT_EQ(refused.out, accepted.out.substr(0, refused.out.size()));
    // An empty output is a beginning of any text, so without this line the check above would also
    // pass if nothing had been written.
    EXPECT_GT(refused.out.size(), 0u);
}

TEST_F(Kudrnej, DivisionByZeroOnLargeInputWritesNothing) {
    const std::string text = LongCzechText();
    const Outcome outcome = Run({"--case=random", "--modulus=0"}, text);
    EXPECT_EQ(outcome.status, 1);
    // Unlike a refused byte in a later file, this error must leave the output empty, however many
    // blocks the input has.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "kudrnej: Division by zero\n");
    // Refused input is reported first, wherever it stands.
    const Outcome refused = Run({"--case=random", "--modulus=0"}, text + "\xC3");
    // The lone C3 is the last byte of the input and needs another one after it, so it can be
    // refused only at the end of reading. Its offset is the length of the text before it. That
    // this message appears and not the division error shows that the whole input is checked before
    // that error is reported.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "kudrnej: standard input: not valid UTF-8 at byte offset " +
                               std::to_string(text.size()) + kHint);
}

}  // namespace

// --fix without the Czech dictionary: exit 1, nothing written, a message that
// names the package to install. The dictionary is pointed at a path that does
// not exist, so this runs whether or not hunspell-cs is installed.
TEST_F(Kudrnej, FixWithoutTheDictionaryNamesThePackage) {
    // The folder in between is never created, so no dictionary can be found there. The path has no
    // extension; the expected message shows the program adding .dic.
    const fs::path missing = dir_ / "no-dictionary" / "cs_CZ";
    // This changes the environment of the test process itself, for the program started below to
    // see.
    ASSERT_EQ(setenv("ROZEDAZOZ_DICTIONARY", missing.c_str(), 1), 0);
    const Outcome outcome = Run({"-r", "--fix"}, "mel bych yit k sobe");
    // Taken away right after the run and before the checks, so that later tests in this process do
    // not get the missing path.
    unsetenv("ROZEDAZOZ_DICTIONARY");
    EXPECT_EQ(outcome.status, 1);
    // Nothing may reach standard output, although the reverse rules alone could have handled the
    // text.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "kudrnej: the Czech spelling dictionary is missing (" +
                               missing.string() + ".dic): install the package hunspell-cs\n");
}
