// The command line of rozedazoz and the texts it writes on the terminal, all
// in one place. It is read before Qt starts, so that --help and --version
// answer without a display; every other argument (Qt's own -platform,
// -style, ...) is left to QApplication.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace roz::window {

enum class TStartAction { Window, Help, Version };

// The first of -h/--help and -V/--version among the arguments after the
// program name decides; without either the window opens:
//   ReadCommandLine({"-platform", "offscreen", "--version"}) == TStartAction::Version
//   ReadCommandLine({"-style", "fusion"}) == TStartAction::Window
TStartAction ReadCommandLine(std::span<const std::string_view> args);

// What rozedazoz --help prints.
std::string HelpText();
// What rozedazoz --version prints: "rozedazoz (Ri)rozedazoz 0.3.0\n".
std::string VersionText();
// The line on standard error when there is no display to open the window on.
std::string NoDisplayText();

}  // namespace roz::window
