// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

#include "i18n/messages.h"

namespace roz::cli {
namespace {

// Turns the argument strings into a ParseResult in one pass from left to right. ParseArguments
// looks each option up in kOptions, settles its value and hands both to Apply, which writes into a
// Collected; file names go straight into its list. Checks that involve more than one option wait
// until the loop is done, since options may come in any order, while help, version and the first
// error leave at once. A new option needs an enumerator here, a row in kOptions, a case in Apply
// and its lines in HelpText.
enum class Id {
    Reverse,
    Case,
    Range,
    Modulus,
    NoReplace,
    NoSmiley,
    NoBabble,
    KeepLinks,
    Seed,
    Encoding,
    Fix,
    Explain,
    Threads,
    Help,
    Version
};

struct OptionDef {
    std::string_view name;  // long name without "--"
    char short_name;        // '\0' when there is none
    // True makes a value compulsory, as "=VALUE" or the next argument; false makes "=VALUE" an
    // error.
    bool takes_value;
    Id id;
};

// Keep the size equal to the number of rows: too many rows do not compile, but a missing one
// leaves an entry with an empty name that the lookup for "--=x" would find. The lookups return the
// first match, so names and letters must be unique.
constexpr std::array<OptionDef, 15> kOptions = {{
    {"reverse", 'r', false, Id::Reverse},
    {"case", '\0', true, Id::Case},
    {"range", '\0', true, Id::Range},
    {"modulus", '\0', true, Id::Modulus},
    {"no-replace", '\0', false, Id::NoReplace},
    {"no-smiley", '\0', false, Id::NoSmiley},
    {"no-babble", '\0', false, Id::NoBabble},
    {"keep-links", '\0', false, Id::KeepLinks},
    {"seed", '\0', true, Id::Seed},
    {"encoding", '\0', true, Id::Encoding},
    {"fix", '\0', false, Id::Fix},
    {"explain", '\0', false, Id::Explain},
    {"threads", '\0', true, Id::Threads},
    {"help", 'h', false, Id::Help},
    {"version", 'V', false, Id::Version},
}};

// Matches the whole name only, so "rev" does not find "reverse". The pointer is into the constant
// table and stays valid for the whole run; nullptr means an unknown option.
const OptionDef* FindLong(std::string_view name) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionDef& o) { return o.name == name; });
    return it == kOptions.end() ? nullptr : &*it;
}

const OptionDef* FindShort(char c) {
    const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionDef& o) { return o.short_name == c; });
    return it == kOptions.end() ? nullptr : &*it;
}

// The four-iterator std::equal gives false for different lengths instead of reading past the
// shorter text. The casts matter because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can be.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

ParseResult Usage(std::string message) {
    ParseResult result;
    result.action = Action::UsageError;
    result.error = std::move(message);
    return result;
}

// For help and version: the result carries default Options, so whatever was collected before is
// dropped.
ParseResult Acting(Action action) {
    ParseResult result;
    result.action = action;
    return result;
}

// Collects what the arguments say; --case is resolved at the end because -r
// may come after it.
struct Collected {
    Options options;
    // Unset when --case was not given; "--case=" gives an empty string instead, which ResolveCase
    // refuses.
    std::optional<std::string> case_mode;
};

// Applies one option; returns an error message or an empty string.
std::string Apply(Collected& c, const OptionDef& def, std::string_view value) {
    TransformSettings& s = c.options.settings;
    switch (def.id) {
        case Id::Reverse:
            c.options.direction = Direction::Reverse;
            break;
        case Id::Case:
            // Stored unchecked, as the valid words depend on the direction. A later --case
            // replaces it, so with "--case=bad --case=off" only "off" is ever checked.
            c.case_mode = std::string(value);
            break;
        case Id::Range:
        case Id::Modulus: {
            const auto number = ParseInt32(value);
            if (!number) {
                // TRANSLATORS: the option's name (range or modulus), then its value.
                return i18n::Format(i18n::Tr("invalid --%s '%s': not a 32-bit integer"),
                                    {def.name, value});
            }
            (def.id == Id::Range ? s.RandomRange : s.CaseModulus) = *number;
            break;
        }
        case Id::NoReplace:
            s.ReplaceCharacters = false;
            break;
        case Id::NoSmiley:
            s.AppendSmiley = false;
            break;
        case Id::NoBabble:
            s.AppendBabble = false;
            break;
        case Id::KeepLinks:
            s.KeepLinks = true;
            break;
        case Id::Seed: {
            const auto seed = ParseUint32(value);
            if (!seed)
                return i18n::Format(
                    i18n::Tr("invalid --seed '%s': not a number from 0 to 4294967295"), {value});
            c.options.seed = *seed;
            break;
        }
        case Id::Encoding:
            if (EqualsIgnoringCase(value, "utf-8")) {
                c.options.encoding = Encoding::Utf8;
            } else if (EqualsIgnoringCase(value, "windows-1250")) {
                c.options.encoding = Encoding::Windows1250;
            } else {
                return i18n::Format(i18n::Tr("invalid --encoding '%s': use utf-8 or windows-1250"),
                                    {value});
            }
            break;
        case Id::Fix:
            c.options.fix = true;
            break;
        case Id::Explain:
            c.options.explain = true;
            break;
        case Id::Threads: {
            const auto threads = ParseUint32(value);
            // The empty result is tested first, so the later comparisons never read a missing
            // number. 0 is refused although it parses: in Options it means that no count was
            // chosen, and the run then takes the number of cores.
            if (!threads || *threads < 1 || *threads > kMaxThreads) {
                return i18n::Format(i18n::Tr("invalid --threads '%s': use a number from 1 to %s"),
                                    {value, std::to_string(kMaxThreads)});
            }
            c.options.threads = *threads;
            break;
        }
        case Id::Help:
        case Id::Version:
            break;  // handled by the caller
    }
    // An empty string means success, so each error message has to be non-empty to be noticed.
    return {};
}

// Sets the case from --case for the chosen direction: CaseMode forward,
// LowerCaseFirst with --reverse ("lower" by default, as the window's checked
// box on its reverse tab).
std::string ResolveCase(Collected& c) {
    const bool reverse = c.options.direction == Direction::Reverse;
    TransformSettings& s = c.options.settings;
    if (!c.case_mode) return {};  // the defaults: Alternating, and LowerCaseFirst
    const std::string_view value = *c.case_mode;
    // Unlike --encoding, the values are compared exactly, so "Off" is refused. Each direction sets
    // only its own field and leaves the other at its default: "--case=off" clears LowerCaseFirst
    // with --reverse and sets CaseMode forward.
    if (reverse && (value == "off" || value == "lower")) {
        s.LowerCaseFirst = value == "lower";
    } else if (!reverse && value == "off") {
        s.CaseMode = TCaseMode::Off;
    } else if (!reverse && value == "alternating") {
        s.CaseMode = TCaseMode::Alternating;
    } else if (!reverse && value == "random") {
        s.CaseMode = TCaseMode::Random;
    } else if (reverse) {
        return i18n::Format(i18n::Tr("invalid --case '%s' with --reverse: use off or lower"),
                            {value});
    } else if (value == "lower") {
        return i18n::Format(i18n::Tr("invalid --case '%s': use off, alternating or random "
                                     "(lower goes with --reverse)"),
                            {value});
    } else {
        return i18n::Format(i18n::Tr("invalid --case '%s': use off, alternating or random"),
                            {value});
    }
    return {};
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    // from_chars takes a "-" but no "+"; a "+" may not be followed by another sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Both tests are needed. "2147483648" and an empty text set ec, but "4.5" converts the 4
    // without an error and stops at the point, so only the end position shows that characters are
    // left over. A lone "+" is empty by now and fails too.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseUint32(std::string_view text) {
    // No test for a second sign is needed as in ParseInt32: from_chars accepts a minus for signed
    // types only, so "-1" and "+-1" both fail below.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ParseResult ParseArguments(std::span<const std::string_view> args) {
    Collected c;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty argument counts as a file name, which also keeps front() from being called on
        // an empty view. After "--" everything is a file, so "-- -r" names a file "-r" and a
        // second "--" is a file as well.
        if (options_ended || arg == "-" || arg.empty() || arg.front() != '-') {
            c.options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg.starts_with("--")) {
            const std::size_t eq = arg.find('=');
            // For "--case=off" eq is 6, so the name is the 4 characters from position 2, "case".
            // Without "=" the count stays npos and the name runs to the end; subtracting 2 there
            // would only give another huge count.
            const std::string_view name = arg.substr(2, eq == std::string_view::npos ? eq : eq - 2);
            const OptionDef* def = FindLong(name);
            if (def == nullptr) {
                return Usage(i18n::Format(i18n::Tr("unknown option '%s'"), {arg.substr(0, eq)}));
            }
            std::string_view value;
            if (def->takes_value) {
                if (eq != std::string_view::npos) {
                    value = arg.substr(eq + 1);
                } else if (i + 1 < args.size()) {
                    // Takes the next argument whatever it looks like and moves i past it, so
                    // "--range -5" gives -5 and "--seed --" tries "--" as the seed instead of
                    // ending the options.
                    value = args[++i];
                } else {
                    return Usage(i18n::Format(i18n::Tr("option '--%s' needs a value"), {name}));
                }
            } else if (eq != std::string_view::npos) {
                return Usage(i18n::Format(i18n::Tr("option '--%s' takes no value"), {name}));
            }
            // Comes after the value checks, so "--help=x" is a usage error. What follows is not
            // read: "--help --range=x" shows the help, while "--range=x --help" reports the range.
            if (def->id == Id::Help) return Acting(Action::Help);
            if (def->id == Id::Version) return Acting(Action::Version);
            if (std::string error = Apply(c, *def, value); !error.empty()) return Usage(error);
            continue;
        }
        // A bundle of short flags such as -r or -rh.
        for (const char letter : arg.substr(1)) {
            const OptionDef* def = FindShort(letter);
            if (def == nullptr) {
                // The array has no terminating zero, so its length is passed along. Only the
                // offending letter is named: "-rq" reports '-q'.
                const char option[] = {'-', letter};
                return Usage(
                    i18n::Format(i18n::Tr("unknown option '%s'"), {std::string_view(option, 2)}));
            }
            if (def->id == Id::Help) return Acting(Action::Help);
            if (def->id == Id::Version) return Acting(Action::Version);
            // The result can be ignored because the only short option that gets this far is "r",
            // which takes no value and cannot fail. A short option that takes a value would need
            // handling here first.
            Apply(c, *def, {});
        }
    }
    if (std::string error = ResolveCase(c); !error.empty()) return Usage(error);
    // Checked after the loop so that "--fix -r" is as good as "-r --fix". The next test needs to
    // ask only for --fix, since --fix without --reverse has already returned.
    if (c.options.fix && c.options.direction != Direction::Reverse) {
        return Usage(i18n::Tr("--fix goes with --reverse"));
    }
    if (c.options.explain && !c.options.fix) return Usage(i18n::Tr("--explain goes with --fix"));
    ParseResult result;
    result.options = std::move(c.options);
    return result;
}

// The text is written by hand and not derived from kOptions or the settings, so a new option or a
// changed default, such as the 4 of --range, has to be entered here too.
std::string HelpText() {
    // One message a paragraph, so that a translation can word and wrap each
    // as it needs; the option names, values and examples stay as they are.
    std::string text = i18n::Tr("Usage: kudrnej [OPTION]... [FILE]...\n");
    text += i18n::Tr(
        "Rewrite Czech text into chat style (\"Kudrnej\") or back into plain Czech\n"
        "(\"Dekudrnej\"). Reads the FILEs in order as one text (standard input when there\n"
        "is none, or for \"-\") and writes the result to standard output. Line breaks are\n"
        "kept as they come; empty input gives empty output. A UTF-8 byte-order mark at\n"
        "the start of the input is no text: it is written back first in the output.\n");
    // Blank lines between paragraphs are added outside the messages, so the layout does not depend
    // on each translation keeping them.
    text += "\n";
    text += i18n::Tr(
        "  -r, --reverse       restore plain Czech (\"Dekudrnej\") instead of rewriting it\n"
        "      --case=MODE     letter case: off, alternating (default) or random;\n"
        "                      with --reverse: off or lower (default); off changes no\n"
        "                      case itself, but the rules still write their replacements\n"
        "                      as the table has them (Štěpán gives shtepaaan)\n"
        "      --range=N       N of the random case change (default 4)\n"
        "      --modulus=M     M of the random case change (default 2): a character\n"
        "                      is lower-cased when random(N) + 1 is a multiple of M\n"
        "      --no-replace    do not apply the rule table (kv>q, š>sh, ... or back)\n"
        "      --no-smiley     do not append a smiley (forward only)\n"
        "      --no-babble     do not append a babble phrase (forward only)\n"
        "      --keep-links    leave web and e-mail addresses and @mentions exactly as\n"
        "                      they are (both directions)\n"
        "      --seed=S        seed the generator with S (0 to 4294967295) instead of the\n"
        "                      clock: the same seed always gives the same output\n"
        "      --encoding=ENC  utf-8 (default) or windows-1250, for input and output\n"
        "      --fix           with --reverse: mend each restored word with the Czech\n"
        "                      dictionary (hunspell-cs) and word counts: háčky and\n"
        "                      čárky, w and j of foreign words, capitals; a word the\n"
        "                      dictionary does not know stays as it is\n"
        "      --explain       with --fix: list each mended word on standard error,\n"
        "                      with its candidates and the counts that decided\n"
        "      --threads=N     rewrite a long input in blocks on N threads (default: as\n"
        "                      many as the cores kudrnej may run on); 1 rewrites it on\n"
        "                      one; the output is the same for any N\n"
        "  -h, --help          show this help and exit\n"
        "  -V, --version       show the version and exit\n");
    text += "\n";
    text += i18n::Tr(
        "N and M are signed 32-bit integers. Options that take a value also accept it\n"
        "as the next argument (--seed 7); \"--\" ends the options.\n");
    text += "\n";
    text += i18n::Tr(
        "Exit status: 0 on success; 1 when a file cannot be read, the input is not in\n"
        "the chosen encoding, a character of the result cannot be written in it, the\n"
        "random case change divides by zero (M = 0), the output cannot be written or\n"
        "--fix finds no Czech dictionary (install hunspell-cs);\n"
        "2 for a command line that is not understood. An output pipe that closes early\n"
        "(kudrnej ... | head) ends kudrnej quietly by SIGPIPE, as it ends cat.\n");
    text += "\n";
    text += i18n::Tr(
        "Examples:\n"
        "  printf 'Ahoj světe' | kudrnej --seed=7\n"
        "  kudrnej -r chat.txt > dopis.txt\n"
        "  kudrnej -r --fix chat.txt > dopis.txt\n"
        "  kudrnej --encoding=windows-1250 stary.txt > chat.txt\n");
    return text;
}

}  // namespace roz::cli
