// SPDX-License-Identifier: MIT
// Bad input for the real kudrnej binary, one table: invalid UTF-8 of every
// kind, NUL bytes, empty input, a 100 MB line, the bytes Windows-1250 leaves
// undefined, N and M at their edges, closed output pipes, endless lines fed
// through a pipe. Each row gives the documented exit status and message, or
// the engine's own result for the whole text; a row that runs longer than a
// minute and a half is killed and fails as a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/compiled.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/stream.h"
#include "engine/transform.h"
#include "kudrnej_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr auto kHang = std::chrono::seconds(90);

using roz::testing::ReadFile;
using roz::testing::Sink;
using roz::testing::WriteFile;

// The row's folder in the build tree: inputs and outputs are files there.
fs::path Scratch(const std::string& row) {
    const fs::path dir = fs::path(ROZ_SCRATCH_DIR) / row;
    fs::create_directories(dir);
    return dir;
}

// A 100 MB line of Czech text with no line break: sentences from a fixed
// pseudo-random sequence, with the letters, words and punctuation the rules
// act on.
std::string HundredMegabyteLine() {
    static const char* const kPieces[] = {
        "Ahoj světe, ",
        "kvílení je hustý! ",
        "Jak se máš? ",
        "Škola je hustá, ",
        "že jo. ",
        "Čau, ",
        "vole, ",
        "proč ne? ",
        "Já nevím, ",
        "co chceš; ",
        "vždyť je to jedno. ",
        "Žluťoučký kůň ",
        "úpěl ďábelské ódy. ",
        "Řekni mi, ",
        "kde je ",
        "ten chleba! ",
        "Shkola ye hustaaa ",
        "XD ",
        "😀 ",
        "× ÷ ",
    };
    constexpr std::size_t kSize = 100u << 20;
    std::string text;
    text.reserve(kSize + 64);
    std::uint32_t state = 12345;
    while (text.size() < kSize) {
        state = state * 1664525u + 1013904223u;
        text += kPieces[(state >> 16) % std::size(kPieces)];
    }
    return text;
}

// What the engine gives for the whole text with kudrnej's defaults and the
// given changes.
struct Engine {
    bool reverse = false;
    std::uint32_t seed = 1;
    roz::TransformSettings settings;

    std::string Run(const std::string& text) const {
        static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
        if (reverse) return roz::RestoreText(text, settings, vocabulary);
        auto generator = roz::Generator::Fixed(seed);
        return roz::MangleText(text, settings, vocabulary, generator);
    }
};

struct Row {
    std::string name;
    std::vector<std::string> args;
    std::function<std::string()> input;
    int status = 0;
    std::string err;
    // The exact output, or, when `engine` is set, the engine's result for the input.
    std::string out;
    std::optional<Engine> engine;
    Sink sink = Sink::File;
    int signal = 0;  // the signal that ends the run instead of an exit status
    // When set, the exact output is made from the input by this.
    std::function<std::string(const std::string&)> expect;
};

// A row whose input is refused with `err` on standard error.
Row Refused(std::string name, std::vector<std::string> args, std::function<std::string()> input,
            int status, std::string err, Sink sink = Sink::File) {
    Row row;
    row.name = std::move(name);
    row.args = std::move(args);
    row.input = std::move(input);
    row.status = status;
    row.err = std::move(err);
    row.sink = sink;
    return row;
}

// A row that succeeds with exactly `out`.
Row Exact(std::string name, std::vector<std::string> args, std::function<std::string()> input,
          std::string out) {
    Row row = Refused(std::move(name), std::move(args), std::move(input), 0, "");
    row.out = std::move(out);
    return row;
}

// A row that succeeds with the engine's result for the whole input.
Row Engined(std::string name, std::vector<std::string> args, std::function<std::string()> input,
            const Engine& engine) {
    Row row = Refused(std::move(name), std::move(args), std::move(input), 0, "");
    row.engine = engine;
    return row;
}

// A row whose run ends by `signal`, with nothing on standard error.
Row Killed(std::string name, std::vector<std::string> args, std::function<std::string()> input,
           int signal, Sink sink) {
    Row row = Refused(std::move(name), std::move(args), std::move(input), 0, "", sink);
    row.signal = signal;
    return row;
}

// A row fed through a pipe that stays open until output has come
// (Sink::PipeBeforeInputEnds), with the engine's result for the whole input.
Row Streamed(std::string name, std::vector<std::string> args, std::function<std::string()> input,
             const Engine& engine) {
    Row row = Engined(std::move(name), std::move(args), std::move(input), engine);
    row.sink = Sink::PipeBeforeInputEnds;
    return row;
}

Engine Reverse() {
    Engine engine;
    engine.reverse = true;
    return engine;
}

std::string InvalidUtf8(std::size_t offset) {
    return "kudrnej: standard input: not valid UTF-8 at byte offset " + std::to_string(offset) +
           "; if it is Windows-1250 text, use --encoding=windows-1250\n";
}

std::string Undefined1250(const char* byte, std::size_t offset) {
    return "kudrnej: standard input: byte "s + byte + " at byte offset " + std::to_string(offset) +
           " is not a Windows-1250 character\n";
}

std::function<std::string()> Text(std::string text) {
    return [text] { return text; };
}

const std::string kCzech = "Ahoj světe, kvílení je hustý! Jak se máš? Škola je hustá.\n";

std::vector<Row> Rows() {
    const std::vector<std::string> none;
    const std::vector<std::string> cp1250 = {"--encoding=windows-1250"};
    std::vector<Row> rows = {
        // Invalid UTF-8 of every kind: refused, the offset named, nothing written.
        Refused("overlong_two_bytes", none, Text("ok \xC0\xAF"), 1, InvalidUtf8(3)),
        Refused("overlong_three_bytes", none, Text("ok \xE0\x80\xAF"), 1, InvalidUtf8(3)),
        Refused("overlong_four_bytes", none, Text("ok \xF0\x80\x80\xAF"), 1, InvalidUtf8(3)),
        Refused("overlong_nul", none, Text("\xC0\x80"), 1, InvalidUtf8(0)),
        Refused("surrogate_high", {"-r"}, Text("ab\xED\xA0\x80"), 1, InvalidUtf8(2)),
        Refused("surrogate_low", none, Text("ab\xED\xBF\xBF"), 1, InvalidUtf8(2)),
        Refused("surrogate_pair_as_cesu", none, Text("\xED\xA0\xBD\xED\xB8\x80"), 1,
                InvalidUtf8(0)),
        Refused("above_u10ffff", none, Text("\xF4\x90\x80\x80"), 1, InvalidUtf8(0)),
        Refused("lead_byte_f5", none, Text("a\xF5\x80\x80\x80"), 1, InvalidUtf8(1)),
        Refused("byte_ff", none, Text("a\xFF"), 1, InvalidUtf8(1)),
        Refused("stray_continuation", none, Text("a\x80z"), 1, InvalidUtf8(1)),
        Refused("lead_then_ascii", none,
                Text("hust\xC3"
                     "a"),
                1, InvalidUtf8(4)),
        Refused("truncated_two_bytes_at_end", none, Text("hust\xC3"), 1, InvalidUtf8(4)),
        Refused("truncated_three_bytes_at_end", none, Text("cena 5 \xE2\x82"), 1, InvalidUtf8(7)),
        Refused("truncated_four_bytes_at_end", none, Text("smajl \xF0\x9F\x98"), 1, InvalidUtf8(6)),
        Refused("truncated_at_end_of_a_long_text", {"-r"}, Text(std::string(200000, 'a') + "\xC5"),
                1, InvalidUtf8(200000)),
        // NUL bytes are characters like any other.
        Engined("nul_bytes_forward", {"--seed=1"}, Text("ahoj\0svete\0"s), Engine{}),
        Engined("nul_bytes_reverse", {"-r"}, Text("\0shkola\0ye\0"s), Reverse()),
        Exact("nul_bytes_windows_1250", {"-r", "--encoding=windows-1250", "--no-replace"},
              Text("A\0B"s), "a\0b"s),

        // Empty input gives empty output, whatever the options.
        Exact("empty_forward", none, Text(""), ""),
        Exact("empty_reverse", {"-r"}, Text(""), ""),
        Exact("empty_random_case_modulus_zero", {"--case=random", "--modulus=0"}, Text(""), ""),
        Exact("empty_windows_1250", cp1250, Text(""), ""),

        // The five bytes Windows-1250 leaves undefined.
        Refused("windows_1250_undefined_81", cp1250, Text("x\x81"), 1, Undefined1250("0x81", 1)),
        Refused("windows_1250_undefined_83", cp1250, Text("xy\x83"), 1, Undefined1250("0x83", 2)),
        Refused("windows_1250_undefined_88", {"--encoding=windows-1250", "-r"}, Text("\x88"), 1,
                Undefined1250("0x88", 0)),
        Refused("windows_1250_undefined_90", cp1250, Text("\x9A\x90"), 1, Undefined1250("0x90", 1)),
        Refused("windows_1250_undefined_98", cp1250, Text("abc\n\x98"), 1,
                Undefined1250("0x98", 4)),

        // Closed output pipe: the run ends quietly by SIGPIPE, as `cat | head`
        // does, never with a silent success.
        Killed("output_pipe_closed_before_start", {"-r"}, Text(std::string(1 << 20, 'a')), SIGPIPE,
               Sink::ClosedPipe),
        Killed(
            "output_pipe_closed_after_a_few_bytes", {"-r"},
            [] {
                std::string text;
                while (text.size() < (4u << 20)) text += kCzech;
                return text;
            },
            SIGPIPE, Sink::PipeClosedMidway),
        // Input without line breaks but with bytes that cut it (NUL, digits,
        // quotes): the output of each stretch is written while the input goes
        // on, so memory stays bounded on endless input such as /dev/zero.
        Streamed(
            "nul_stream_is_written_before_the_input_ends", {"--seed=1"},
            [] { return std::string(16u << 20, '\0'); }, Engine{}),
        Streamed(
            "line_of_records_is_written_before_the_input_ends", {"-r"},
            [] {
                std::string text;
                for (std::uint32_t i = 0; text.size() < (8u << 20); ++i) {
                    text += "{\"id\":" + std::to_string(i) +
                            ",\"text\":\"Shkola ye hustaaa, Wole! Qwetina\"},";
                }
                return text;
            },
            Reverse()),

        // A 100 MB line: the engine's result for the whole text, both ways.
        Engined("hundred_megabyte_line_forward", {"--seed=1"}, HundredMegabyteLine, Engine{}),
        Engined("hundred_megabyte_line_reverse", {"-r"}, HundredMegabyteLine, Reverse()),
    };

    // A refusal further on stops the run after the output of the lines before it.
    Row late = Refused("invalid_after_a_megabyte_of_line_breaks", none,
                       Text(std::string(1 << 20, '\n') + "\xE1"), 1, InvalidUtf8(1 << 20));
    late.out = std::string(1 << 20, '\n');
    rows.push_back(late);
    // kudrnej reads a file in blocks of 128 KiB and writes the output of a
    // block only once every byte of it is checked: a character cut off at the
    // end of the first block is checked with the second.
    constexpr std::size_t kBlock = 128 * 1024;
    rows.push_back(Refused("character_cut_off_at_a_block_end_is_checked_before_its_output", {"-r"},
                           Text(std::string(kBlock - 2, '\n') + "\xE2\x82" + "A"), 1,
                           InvalidUtf8(kBlock - 2)));
    Row second = Refused("invalid_in_the_second_block_after_a_cut_character", {"-r"},
                         Text(std::string(kBlock - 2, '\n') + "\xE2\x82\xAC\n\xFF"), 1,
                         InvalidUtf8(kBlock + 2));
    second.out = std::string(kBlock - 2, '\n');
    rows.push_back(second);
    // A refusal after megabytes of Czech text: the output of every stretch of
    // the blocks read before the refused one, case change and chance rows
    // carried, without the smiley and phrase.
    Row czech = Refused(
        "invalid_after_megabytes_of_czech_text", {"--seed=3"},
        [] {
            std::string text;
            while (text.size() < (3u << 20)) text += kCzech;
            text.append(kBlock - text.size() % kBlock, '\n');
            return text + "\xFF";
        },
        1, InvalidUtf8(((3u << 20) / kBlock + 1) * kBlock));
    czech.expect = [](const std::string& input) {
        static const roz::CompiledVocabulary vocabulary(roz::VocabularyStore::Builtin());
        auto generator = roz::Generator::Fixed(3);
        auto stream = roz::TransformStream::Forward({}, vocabulary, generator);
        std::string out;
        stream.Feed(std::string_view(input).substr(0, input.size() - 1), out);
        return out;
    };
    rows.push_back(czech);

    // N and M of the random case change at -2^31, -1, 0 and 2^31 - 1: the
    // engine's result, or the division error for M = 0.
    const std::pair<const char*, std::int32_t> edges[] = {
        {"min", INT32_MIN}, {"minus_one", -1}, {"zero", 0}, {"max", INT32_MAX}};
    for (const auto& [n_name, n] : edges) {
        for (const auto& [m_name, m] : edges) {
            const std::string name = "random_case_n_"s + n_name + "_m_" + m_name;
            const std::vector<std::string> args = {"--case=random", "--range=" + std::to_string(n),
                                                   "--modulus=" + std::to_string(m), "--seed=7"};
            if (m == 0) {
                rows.push_back(Refused(name, args, Text(kCzech), 1, "kudrnej: Division by zero\n"));
                continue;
            }
            Engine engine;
            engine.seed = 7;
            engine.settings.CaseMode = roz::TCaseMode::Random;
            engine.settings.RandomRange = n;
            engine.settings.CaseModulus = m;
            rows.push_back(Engined(name, args, Text(kCzech), engine));
        }
    }
    // The same values as separate arguments, where a leading minus could pass
    // for an option.
    Engine separate;
    separate.seed = 7;
    separate.settings.CaseMode = roz::TCaseMode::Random;
    separate.settings.RandomRange = INT32_MIN;
    separate.settings.CaseModulus = -1;
    rows.push_back(
        Engined("range_and_modulus_as_separate_arguments",
                {"--case", "random", "--range", "-2147483648", "--modulus", "-1", "--seed", "7"},
                Text(kCzech), separate));
    // M = 0 only divides in the random case change.
    Engine alternating;
    alternating.settings.CaseModulus = 0;
    rows.push_back(Engined("modulus_zero_with_alternating_case", {"--modulus=0", "--seed=1"},
                           Text(kCzech), alternating));
    // One past the edges does not parse: a usage error.
    const std::pair<const char*, const char*> unreadable[] = {{"range", "2147483648"},
                                                              {"range", "-2147483649"},
                                                              {"modulus", "99999999999"},
                                                              {"modulus", "-"},
                                                              {"modulus", ""}};
    for (const auto& [option, value] : unreadable) {
        rows.push_back(Refused("usage_error_"s + option + "_" +
                                   (*value == '\0'    ? "empty"
                                    : value[0] == '-' ? "minus"
                                                      : "") +
                                   (value[0] == '-' ? value + 1 : value),
                               {"--"s + option + "=" + value}, Text(kCzech), 2,
                               "kudrnej: invalid --"s + option + " '" + value +
                                   "': not a 32-bit integer; try 'kudrnej --help'\n"));
    }
    return rows;
}

// Every row on one thread and on two, with blocks of the default size: the
// same status, message and output, which rows of more than one block show
// for the threaded path (a refusal after a megabyte, the long lines, the
// pipes).
struct Threaded {
    Row row;
    unsigned threads;
};

std::vector<Threaded> ThreadedRows() {
    std::vector<Threaded> all;
    for (const Row& row : Rows()) {
        for (const unsigned threads : {1u, 2u}) {
            Threaded t{row, threads};
            t.row.name += threads == 1 ? "_one_thread" : "_two_threads";
            // Before the row's own arguments, which may end the options.
            t.row.args.insert(t.row.args.begin(), "--threads=" + std::to_string(threads));
            all.push_back(std::move(t));
        }
    }
    return all;
}

// Rows show as their names in failure messages.
void PrintTo(const Threaded& t, std::ostream* out) { *out << t.row.name; }

class KudrnejBadInput : public ::testing::TestWithParam<Threaded> {};

TEST_P(KudrnejBadInput, GivesTheDocumentedResult) {
    const Row& row = GetParam().row;
    const fs::path dir = Scratch(row.name);
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
    {
        const std::string text = row.input();
        WriteFile(input, text);
        // Only the result is kept while kudrnej runs, not the input.
        if (row.engine) WriteFile(dir / "expected", row.engine->Run(text));
        if (row.expect) WriteFile(dir / "expected", row.expect(text));
    }
    const roz::testing::Outcome outcome =
        roz::testing::RunKudrnej(KUDRNEJ_PATH, {.args = row.args,
                                                .input = input,
                                                .output = output,
                                                .errors = dir / "stderr",
                                                .folder = {},
                                                .sink = row.sink,
                                                .hang = kHang});
    ASSERT_FALSE(outcome.hung) << "kudrnej ran longer than " << kHang.count() << " s"
                               << (row.sink == Sink::PipeBeforeInputEnds
                                       ? ", or wrote nothing before the end of its input"
                                       : "");
    ASSERT_EQ(outcome.signal, row.signal) << "kudrnej died of signal " << outcome.signal << "\n"
                                          << outcome.err;
    if (row.signal == 0) {
        EXPECT_EQ(outcome.status, row.status);
    }
    EXPECT_EQ(outcome.err, row.err);
    if (row.sink == Sink::File || row.sink == Sink::PipeBeforeInputEnds) {
        const std::string& out = outcome.out;
        const std::string expected =
            row.engine || row.expect ? ReadFile(dir / "expected") : row.out;
        if (out != expected) {
            std::size_t at = 0;
            while (at < out.size() && at < expected.size() && out[at] == expected[at]) ++at;
            ADD_FAILURE() << "output differs from byte " << at << " on (sizes " << out.size()
                          << " and " << expected.size() << ")";
        }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Rows, KudrnejBadInput, ::testing::ValuesIn(ThreadedRows()),
                         [](const ::testing::TestParamInfo<Threaded>& threaded) {
                             return threaded.param.row.name;
                         });

}  // namespace
