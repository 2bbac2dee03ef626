// SPDX-License-Identifier: MIT
// The system's Czech spelling dictionary for the dictionary mode: its word
// forms expanded with unmunch into a key index cached in the user's cache
// folder, and the mode itself over it (Fixer). Used by kudrnej and the window;
// the engine knows nothing of it.
//
//   auto fixer = roz::lexicon::Fixer::Open([](const std::string& line) { log(line); });
//   fixer->Mend("nerešil yohn") == "Neřešil John"
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace roz::lexicon {

// The dictionary or the program that expands it is missing; what() names the
// Debian package to install.
class DictionaryMissing : public Error {
public:
    using Error::Error;
};

// The dictionary, or what unmunch makes of it, is not what a spelling
// dictionary is: no declared encoding or one that cannot be converted, a .dic
// cut short, no forms, text that is not valid. what() names the file.
class DictionaryInvalid : public Error {
public:
    using Error::Error;
};

// Where the dictionary, its cache and unmunch are.
struct Location {
    std::string dic;      // /usr/share/hunspell/cs_CZ.dic
    std::string aff;      // /usr/share/hunspell/cs_CZ.aff
    std::string cache;    // $XDG_CACHE_HOME/rozedazoz/cs_CZ.forms; "" for none
    std::string unmunch;  // "unmunch", looked up in PATH
};

// The system's: ROZEDAZOZ_DICTIONARY (a path without .dic/.aff) or
// /usr/share/hunspell/cs_CZ; ROZEDAZOZ_UNMUNCH or unmunch; the cache in
// CacheHome()/rozedazoz, or none when CacheHome() is "".
Location SystemLocation();

// The user's cache folder by the XDG base directory rules: XDG_CACHE_HOME
// when it is an absolute path (a relative one is ignored), else $HOME/.cache
// when HOME is absolute, else the home folder of the user's entry in the
// password database (getpwuid_r) + "/.cache", else "":
//   XDG_CACHE_HOME=cache HOME=/home/eva  ->  "/home/eva/.cache"
std::string CacheHome();

// A line for standard error or a status bar: what is being done and why it
// takes a moment.
using Note = std::function<void(const std::string&)>;

class Fixer {
public:
    // Opens the dictionary's key index: the cache when it matches the
    // dictionary (size, modification time and hash of both files, format
    // version) and its own checksum, else builds it (a few seconds, one
    // `note`) and writes it for next time. A cache that cannot be written, or
    // no cache folder at all, is one `note`: the index is then built in
    // memory for this run. Throws DictionaryMissing, DictionaryInvalid, or
    // Error when unmunch fails.
    static std::unique_ptr<Fixer> Open(const Location& location, const Note& note);
    static std::unique_ptr<Fixer> Open(const Note& note) { return Open(SystemLocation(), note); }
    virtual ~Fixer() = default;

    // The mended text (mending/mender.h); with `explain`, appends a line per
    // changed word.
    virtual std::string Mend(std::string_view text, std::string* explain = nullptr) const = 0;

    // Mends text as it comes, a line at a time (kudrnej's --fix).
    class Stream {
    public:
        virtual ~Stream() = default;
        // Appends the mended text of every complete line fed so far (on
        // several threads: of the pieces done so far).
        virtual void Feed(std::string_view text, std::string& out, std::string* explain) = 0;
        // Appends what one thread would have appended by now (a stream on
        // one thread holds nothing back).
        virtual void Flush(std::string& /*out*/, std::string* /*explain*/) {}
        // Appends the rest.
        virtual void Finish(std::string& out, std::string* explain) = 0;
    };
    // Without `rows` the reverse rows bring no reading of a word, only the
    // word as typed does.
    virtual std::unique_ptr<Stream> Start(bool rows) const = 0;
    // The same on `threads` threads: the text mended in pieces side by side
    // (mending/parallel_mend.h), with the same output. Start's by default.
    virtual std::unique_ptr<Stream> StartOn(bool rows, unsigned /*threads*/) const {
        return Start(rows);
    }
};

}  // namespace roz::lexicon
