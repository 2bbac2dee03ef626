// SPDX-License-Identifier: MIT
// The command line of kudrnej, read into one Options value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings.h"

namespace roz::cli {

using roz::Direction;
enum class Encoding { Utf8, Windows1250 };

// Exit statuses of kudrnej.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure =
    1;                                // unreadable or refused input, division by zero, write error
inline constexpr int kExitUsage = 2;  // a command line that does not parse

// The most threads --threads takes.
inline constexpr std::uint32_t kMaxThreads = 1024;

struct Options {
    Direction direction = Direction::Forward;
    // --case gives CaseMode forward and LowerCaseFirst with --reverse.
    TransformSettings settings;
    std::optional<std::uint32_t> seed;  // none: the generator follows the clock
    Encoding encoding = Encoding::Utf8;
    bool fix = false;      // --fix (with --reverse): the dictionary mode after the reverse rules
    bool explain = false;  // --explain (with --fix): each mended word on standard error
    // --threads: threads that rewrite a long input; 0 for as many as the
    // process has cores (AvailableCores), 1 for one stream on one thread.
    unsigned threads = 0;
    std::vector<std::string> files;  // read in order as one text; "-" is standard input
};

enum class Action { Run, Help, Version, UsageError };

struct ParseResult {
    Action action = Action::Run;
    Options options;    // for Action::Run
    std::string error;  // for Action::UsageError: one line without the program name
};

// Reads the arguments after the program name, left to right. -h/--help and
// -V/--version act as soon as they are read; the first bad argument gives
// UsageError. Values come as --opt=VALUE or --opt VALUE; flags bundle (-rh);
// "--" ends the options and "-" is standard input:
//   ParseArguments({"-r", "--case=off", "a.txt"}) -> Run, Reverse, LowerCaseFirst off,
//   files {"a.txt"}
//   ParseArguments({"--range=4.5"}).error == "invalid --range '4.5': not a 32-bit integer"
ParseResult ParseArguments(std::span<const std::string_view> args);

// "-12" -> -12, "+7" -> 7; anything but an optional sign and decimal digits in
// the signed 32-bit range ("", "0x10", "4.5", " 1", "2147483648") -> nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// Decimal digits with an optional "+" in 0..4294967295, else nullopt.
std::optional<std::uint32_t> ParseUint32(std::string_view text);

// The text kudrnej --help prints.
std::string HelpText();

}  // namespace roz::cli
