// SPDX-License-Identifier: MIT
// The kudrnej command line: what each accepted line sets, and the one-line
// message for each refused one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace roz::cli {
namespace {

// Lets a test write the arguments as a braced list. The program's name is not among them: the
// first element is already an option or a file.
ParseResult Parse(const std::vector<std::string_view>& args) { return ParseArguments(args); }

// The fields a row expects; the rest keep the defaults the window opens with.
struct Expected {
    Direction direction = Direction::Forward;
    // Meant for the forward direction; reverse rows expect it to keep its default.
    TCaseMode case_mode = TCaseMode::Alternating;
    // Meant for the reverse direction, but compared in forward rows too, so that an option cannot
    // change it unnoticed.
    bool lower_first = true;
    std::int32_t range = 4;
    std::int32_t modulus = 2;
    bool replace = true;
    bool smiley = true;
    bool babble = true;
    // Empty when no --seed was given, which is different from a seed of 0.
    std::optional<std::uint32_t> seed;
    Encoding encoding = Encoding::Utf8;
    // Stays empty when no file is named; the parser does not put "-" in for standard input.
    std::vector<std::string> files;
    // The value 0 comes only from leaving the option out, as --threads=0 is refused.
    unsigned threads = 0;  // as many as the cores
};

// Changes the direction alone. Lower-casing needs no change, because lower_first is true by
// default.
Expected Reverse() {
    Expected e;
    e.direction = Direction::Reverse;
    return e;
}

// Returns a copy with some fields changed, so a row spells out just what its arguments alter. The
// change receives the copy by reference; a lambda taking it by value would have no effect.
template <typename F>
Expected With(Expected e, F change) {
    change(e);
    return e;
}

// A line that must parse, with the full set of options it must give.
struct SuccessRow {
    const char* name;
    std::vector<std::string_view> args;
    Expected expected;
};

// Compares all the fields in every row, so an option that also disturbs a setting it has nothing
// to do with is caught. Rows with an empty expectation check that the defaults come through
// untouched.
TEST(CliOptions, AcceptedCommandLines) {
    // Order matters in some rows. "--case=lower -r" is accepted although lower is no forward mode,
    // so the value is judged once the direction is known. Of "--range=3 --range=07" the last one
    // wins and is read as decimal 7.
    const std::vector<SuccessRow> rows = {
        {"no arguments: forward with the window's defaults on standard input", {}, {}},
        {"-r restores and lower-cases by default", {"-r"}, Reverse()},
        {"--reverse with --case=off keeps the case",
         {"--reverse", "--case=off"},
         With(Reverse(), [](Expected& e) { e.lower_first = false; })},
        {"--case before -r is read for the reverse direction", {"--case=lower", "-r"}, Reverse()},
        {"forward case modes",
         {"--case=random"},
         With({}, [](Expected& e) { e.case_mode = TCaseMode::Random; })},
        {"forward case off",
         {"--case=off"},
         With({}, [](Expected& e) { e.case_mode = TCaseMode::Off; })},
        {"range and modulus take any signed 32-bit value",
         {"--range=-2147483648", "--modulus=2147483647"},
         With({},
              [](Expected& e) {
                  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the
                  // lowest value cannot be written as one int literal.
                  e.range = -2147483647 - 1;
                  e.modulus = 2147483647;
              })},
        {"a modulus of 0 is accepted here and fails only on text",
         {"--modulus=0"},
         With({}, [](Expected& e) { e.modulus = 0; })},
        {"values as the next argument, a sign included",
         {"--range", "-5", "--modulus", "+3", "--seed", "42", "--case", "random"},
         With({},
              [](Expected& e) {
                  // "-5" stands as an argument of its own and is still taken as the value of
                  // --range, not as a bundle of short flags.
                  e.range = -5;
                  // Given as "+3": a single leading plus is allowed.
                  e.modulus = 3;
                  e.seed = 42;
                  e.case_mode = TCaseMode::Random;
              })},
        {"the last of a repeated option counts",
         {"--range=3", "--range=07"},
         With({}, [](Expected& e) { e.range = 7; })},
        {"seed at both ends of its range",
         {"--seed=0", "-r", "--seed=4294967295"},
         With(Reverse(), [](Expected& e) { e.seed = 4294967295u; })},
        {"the three switches",
         {"--no-replace", "--no-smiley", "--no-babble"},
         With({},
              [](Expected& e) {
                  e.replace = false;
                  e.smiley = false;
                  e.babble = false;
              })},
        {"encoding names ignore case",
         {"--encoding=Windows-1250"},
         With({}, [](Expected& e) { e.encoding = Encoding::Windows1250; })},
        {"utf-8 named explicitly", {"--encoding", "UTF-8"}, {}},
        {"files in order, - is standard input",
         {"a.txt", "-", "b.txt"},
         With({},
              [](Expected& e) {
                  // The "-" is kept as a name in its place, so that standard input is read between
                  // the two files.
                  e.files = {"a.txt", "-", "b.txt"};
              })},
        {"-- makes every later argument a file",
         {"--", "-r", "--seed=1", "-"},
         With({},
              [](Expected& e) {
                  // Only the file list changes: after "--" neither "-r" sets the direction nor
                  // "--seed=1" the seed.
                  e.files = {"-r", "--seed=1", "-"};
              })},
        {"bundled short flags", {"-rr"}, Reverse()},
        {"one thread", {"--threads=1"}, With({}, [](Expected& e) { e.threads = 1; })},
        {"threads as the next argument, at the top of the range",
         {"-r", "--threads", "1024"},
         With(Reverse(), [](Expected& e) { e.threads = 1024; })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ParseResult result = Parse(row.args);
        // Fatal, because the options of a refused line mean nothing. It ends the whole test at the
        // first such row and prints the parser's message.
        ASSERT_EQ(result.action, Action::Run) << result.error;
        const Options& o = result.options;
        const Expected& e = row.expected;
        EXPECT_EQ(o.direction, e.direction);
        EXPECT_EQ(o.settings.CaseMode, e.case_mode);
        EXPECT_EQ(o.settings.LowerCaseFirst, e.lower_first);
        EXPECT_EQ(o.settings.RandomRange, e.range);
        EXPECT_EQ(o.settings.CaseModulus, e.modulus);
        EXPECT_EQ(o.settings.ReplaceCharacters, e.replace);
        EXPECT_EQ(o.settings.AppendSmiley, e.smiley);
        EXPECT_EQ(o.settings.AppendBabble, e.babble);
        // Compares two optionals, so a missing seed and a seed of 0 count as different.
        EXPECT_EQ(o.seed, e.seed);
        EXPECT_EQ(o.encoding, e.encoding);
        EXPECT_EQ(o.files, e.files);
        EXPECT_EQ(o.threads, e.threads);
    }
}

// Arguments are read from left to right, and the first one that decides the outcome ends the
// reading. So "--help --bogus" gives help, while "--bogus --help" is a usage error.
TEST(CliOptions, HelpAndVersionActAsSoonAsRead) {
    struct Row {
        const char* name;
        std::vector<std::string_view> args;
        Action action;
    };
    // In "-rV" the flags of a bundle are read one by one, so V still acts after r. The last row
    // shows that "--" takes the meaning of --help away.
    const std::vector<Row> rows = {
        {"--help", {"--help"}, Action::Help},
        {"-h", {"-h"}, Action::Help},
        {"--version", {"--version"}, Action::Version},
        {"-V in a bundle", {"-rV"}, Action::Version},
        {"help before a bad argument wins", {"--help", "--bogus"}, Action::Help},
        {"a bad argument before help wins", {"--bogus", "--help"}, Action::UsageError},
        {"after -- it is a file name", {"--", "--help"}, Action::Run},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Just the action is compared; these rows say nothing about the options or the error text.
        EXPECT_EQ(Parse(row.args).action, row.action);
    }
}

// Pins the exact wording, which names the option and, where one was given, the refused value as it
// was typed.
TEST(CliOptions, RefusedCommandLines) {
    struct Row {
        const char* name;
        std::vector<std::string_view> args;
        // The message without the "kudrnej: " before it and the "; try 'kudrnej --help'" after it,
        // which are seen only in the output of the whole program.
        std::string error;
    };
    // The number rows stand right outside the limits: 2147483648 is one above the largest 32-bit
    // integer, -2147483649 one below the smallest, and 1025 threads one above the top. The --case
    // rows depend on the direction: "--case=random --reverse" is refused in the words for reverse,
    // although random came first and would be fine for a forward run.
    const std::vector<Row> rows = {
        {"unknown long option", {"--frobnicate"}, "unknown option '--frobnicate'"},
        {"unknown long option with a value", {"--frob=1"}, "unknown option '--frob'"},
        {"no abbreviations", {"--rev"}, "unknown option '--rev'"},
        {"unknown short option", {"-x"}, "unknown option '-x'"},
        {"unknown letter in a bundle", {"-rx"}, "unknown option '-x'"},
        {"a flag takes no value", {"--reverse=yes"}, "option '--reverse' takes no value"},
        {"a value is missing at the end", {"--range"}, "option '--range' needs a value"},
        {"decimal point", {"--range=4.5"}, "invalid --range '4.5': not a 32-bit integer"},
        {"empty value", {"--range="}, "invalid --range '': not a 32-bit integer"},
        {"hexadecimal", {"--range=0x10"}, "invalid --range '0x10': not a 32-bit integer"},
        {"leading space", {"--range= 4"}, "invalid --range ' 4': not a 32-bit integer"},
        {"trailing garbage", {"--modulus=2x"}, "invalid --modulus '2x': not a 32-bit integer"},
        {"two signs", {"--modulus=+-1"}, "invalid --modulus '+-1': not a 32-bit integer"},
        {"lone sign", {"--modulus=-"}, "invalid --modulus '-': not a 32-bit integer"},
        {"above 32 bits",
         {"--modulus=2147483648"},
         "invalid --modulus '2147483648': not a 32-bit integer"},
        {"below 32 bits",
         {"--range=-2147483649"},
         "invalid --range '-2147483649': not a 32-bit integer"},
        {"negative seed", {"--seed=-1"}, "invalid --seed '-1': not a number from 0 to 4294967295"},
        {"no threads", {"--threads=0"}, "invalid --threads '0': use a number from 1 to 1024"},
        {"more threads than the range",
         {"--threads", "1025"},
         "invalid --threads '1025': use a number from 1 to 1024"},
        {"threads not a number",
         {"--threads=two"},
         "invalid --threads 'two': use a number from 1 to 1024"},
        {"seed above 32 bits",
         {"--seed", "4294967296"},
         "invalid --seed '4294967296': not a number from 0 to 4294967295"},
        {"seed that is no number",
         {"--seed=abc"},
         "invalid --seed 'abc': not a number from 0 to 4294967295"},
        {"unknown encoding",
         {"--encoding=latin2"},
         "invalid --encoding 'latin2': use utf-8 or windows-1250"},
        {"lower is a reverse mode",
         {"--case=lower"},
         "invalid --case 'lower': use off, alternating or random (lower goes with --reverse)"},
        {"unknown forward mode",
         {"--case=upper"},
         "invalid --case 'upper': use off, alternating or random"},
        {"alternating is a forward mode",
         {"-r", "--case=alternating"},
         "invalid --case 'alternating' with --reverse: use off or lower"},
        {"random is a forward mode even before -r",
         {"--case=random", "--reverse"},
         "invalid --case 'random' with --reverse: use off or lower"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ParseResult result = Parse(row.args);
        EXPECT_EQ(result.action, Action::UsageError);
        // Checked next to the action, so a line refused for the wrong reason fails as well.
        EXPECT_EQ(result.error, row.error);
    }
}

}  // namespace
}  // namespace roz::cli
