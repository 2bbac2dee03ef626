// SPDX-License-Identifier: MIT
// The small dictionaries of tests/data/dictionary (six words, a dozen forms,
// in UTF-8 and in ISO-8859-2) in a folder of the test's own, with the cache
// there too, for the tests of the dictionary's cache and checks. Needs
// unmunch (hunspell-tools); a test without it is skipped.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kudrnej_runner.h"
#include "lexicon/lexicon.h"

namespace roz::testing {

namespace fs = std::filesystem;

// Chat-style words, what the reverse rules make of them and what the mode
// makes of that with a fixture dictionary.
inline constexpr const char* kFixtureChat = "rekl zhlutyyy kuuun, shvejkovi pruuushvih";
inline constexpr const char* kFixtureRestored = "rekl žlutý kůn, švejkovi průšvih";
inline constexpr const char* kFixtureMended = "Řekl žlutý kůň, Švejkovi průšvih";

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

inline void Spill(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool IsRegularFile(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class DictionaryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (::system("command -v unmunch >/dev/null") != 0)
            GTEST_SKIP() << "unmunch missing: install hunspell-tools";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name) c = c == '/' ? '-' : c;
        folder_ =
            fs::path(::testing::TempDir()) / ("roz-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        location_ = Fixture("cs_UTF8");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The fixture dictionary `name` (in tests/data/dictionary), copied into the
    // test's folder, with the cache beside it.
    lexicon::Location Fixture(const std::string& name) {
        const fs::path source = fs::path(ROZ_TEST_DICTIONARY_DIR) / name;
        const fs::path copy = folder_ / name;
        fs::copy_file(source.string() + ".dic", copy.string() + ".dic",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(source.string() + ".aff", copy.string() + ".aff",
                      fs::copy_options::overwrite_existing);
        return {copy.string() + ".dic", copy.string() + ".aff",
                (folder_ / "cache" / "cs_CZ.forms").string(), "unmunch"};
    }

    // An executable shell script in the test's folder.
    fs::path Script(const std::string& name, const std::string& body) {
        const fs::path path = folder_ / name;
        Spill(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // Opens the mode over `location`, keeping the lines it notes in notes_.
    std::unique_ptr<lexicon::Fixer> Open(const lexicon::Location& location) {
        notes_.clear();
        return lexicon::Fixer::Open(location,
                                    [this](const std::string& line) { notes_.push_back(line); });
    }

    // The real kudrnej -r --fix on `input`, over the dictionary of location_
    // with the cache folder `cache_home` (as XDG_CACHE_HOME).
    Outcome RunFix(const std::string& input, const fs::path& cache_home) {
        Spill(folder_ / "in", input);
        ::setenv("ROZEDAZOZ_DICTIONARY", fs::path(location_.dic).replace_extension().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
        Outcome outcome = RunKudrnej(KUDRNEJ_PATH, {.args = {"-r", "--fix"},
                                                    .input = folder_ / "in",
                                                    .output = folder_ / "out",
                                                    .errors = folder_ / "err",
                                                    .folder = folder_});
        ::unsetenv("ROZEDAZOZ_DICTIONARY");
        ::unsetenv("XDG_CACHE_HOME");
        return outcome;
    }

    // The files beside the cache whose names begin with the cache's + ".new".
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        const fs::path cache(location_.cache);
        if (!fs::is_directory(cache.parent_path())) return names;
        for (const auto& entry : fs::directory_iterator(cache.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(cache.filename().string() + ".new")) names.push_back(name);
        }
        return names;
    }

    fs::path folder_;
    lexicon::Location location_;
    std::vector<std::string> notes_;
};

}  // namespace roz::testing
