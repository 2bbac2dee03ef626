/*
 * Scans the arguments for a help or version request and builds the terminal texts as strings;
 * printing and exit codes are left to the caller.
 */
#include "window/command_line.h"

#include "version.h"

namespace roz::window {

TStartAction ReadCommandLine(std::span<const std::string_view> args) {
    // Option values are not skipped: in "-style -h" the "-h" still asks for help.
    for (const std::string_view arg : args) {
        // Nothing after "--" is read as an option, so "-- --help" opens the window.
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") return TStartAction::Help;
        if (arg == "-V" || arg == "--version") return TStartAction::Version;
    }
    return TStartAction::Window;
}

std::string HelpText() {
    return R"(Usage: rozedazoz [OPTION]...
Open the (Ri)rozedazoz window, which rewrites Czech text into chat style
("Kudrnej") or back into plain Czech ("Dekudrnej"). The same works on the
command line with kudrnej (see kudrnej --help).

  -h, --help     show this help and exit
  -V, --version  show the version and exit

Qt's own options, such as -platform offscreen or -style fusion, are taken as
well. The window needs a display (DISPLAY or WAYLAND_DISPLAY set), or
QT_QPA_PLATFORM=offscreen to run without one.
)";
}

// The text carries its own newline because the caller writes it with fputs, which adds none.
std::string VersionText() { return "rozedazoz (Ri)rozedazoz " + std::string(kVersion) + "\n"; }

std::string NoDisplayText() {
    return "rozedazoz: no display (DISPLAY and WAYLAND_DISPLAY are unset); use kudrnej to "
           "rewrite text on the command line, or set QT_QPA_PLATFORM=offscreen.\n";
}

}  // namespace roz::window
