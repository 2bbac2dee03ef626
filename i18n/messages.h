// SPDX-License-Identifier: MIT
// The programs' messages in the user's language, through GNU gettext: the
// catalogue "rozedazoz" (po/ in the sources), found beside the program in
// ../share/locale (so a build folder, an installed tree and an unpacked
// package each find their own), else in the locale folder of the install.
// English, the text in the sources, is what a message reads without a
// catalogue for the user's language.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace roz::i18n {

// Sets the program's locale for messages (LC_MESSAGES and LC_CTYPE) from the
// environment (LC_ALL, LC_MESSAGES or LC_CTYPE, LANG; gettext reads LANGUAGE
// on top) and opens the catalogue. Call once, first
// thing in main; until then, and in a process that never calls it (the tests
// of the libraries), Tr gives the English text.
void InitMessages();

// The translation of `message` in the user's language, UTF-8, or `message`
// itself: Tr("out of memory") == "nedostatek paměti" under cs_CZ.UTF-8.
// xgettext collects the literal arguments of Tr into po/rozedazoz.pot.
const char* Tr(const char* message);

// Marks a message for the catalogue where it is written, without translating
// it there (its Tr comes later, on the text at run time): TrLater("Division
// by zero") == "Division by zero".
constexpr const char* TrLater(const char* message) { return message; }

// `format` with each "%s" replaced by the next argument, "%N$s" by argument N
// (from 1, for a translation that needs another order) and "%%" by "%":
//   Format("cannot read '%s': %s", {"a.txt", "No such file"})
//     == "cannot read 'a.txt': No such file"
std::string Format(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace roz::i18n
