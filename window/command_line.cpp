// SPDX-License-Identifier: MIT
#include "window/command_line.h"

#include "i18n/messages.h"
#include "version.h"

namespace roz::window {

TStartAction ReadCommandLine(std::span<const std::string_view> args) {
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") return TStartAction::Help;
        if (arg == "-V" || arg == "--version") return TStartAction::Version;
    }
    return TStartAction::Window;
}

std::string HelpText() {
    // One message a paragraph, as kudrnej's.
    std::string text = i18n::Tr("Usage: rozedazoz [OPTION]...\n");
    text += i18n::Tr(
        "Open the (Ri)rozedazoz window, which rewrites Czech text into chat style\n"
        "(\"Kudrnej\") or back into plain Czech (\"Dekudrnej\"). The same works on the\n"
        "command line with kudrnej (see kudrnej --help).\n");
    text += "\n";
    text += i18n::Tr(
        "  -h, --help     show this help and exit\n"
        "  -V, --version  show the version and exit\n");
    text += "\n";
    text += i18n::Tr(
        "Qt's own options, such as -platform offscreen or -style fusion, are taken as\n"
        "well. The window needs a display (DISPLAY or WAYLAND_DISPLAY set), or\n"
        "QT_QPA_PLATFORM=offscreen to run without one.\n");
    return text;
}

std::string VersionText() {
    return i18n::Format(i18n::Tr("rozedazoz (Ri)rozedazoz %s\n"), {kVersion});
}

std::string NoDisplayText() {
    return i18n::Tr(
        "rozedazoz: no display (DISPLAY and WAYLAND_DISPLAY are unset); use kudrnej to "
        "rewrite text on the command line, or set QT_QPA_PLATFORM=offscreen.\n");
}

}  // namespace roz::window
