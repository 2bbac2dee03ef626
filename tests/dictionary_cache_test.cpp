// SPDX-License-Identifier: MIT
// The dictionary's cache as a careful per-user cache: what is planted at its
// path or at a temporary name is never followed, waited on or written
// through; a build stopped by a signal leaves no temporary file (one killed
// outright, none after the next build); first uses at once build once; a
// cache that cannot be written is said in one line and the result stays
// right; the cache folder follows the XDG rules.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "dictionary_fixture.h"

namespace roz::testing {
namespace {

using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using DictionaryCache = DictionaryFixture;

// What is at the cache path, or on the way to it, before the first use.
struct Planted {
    const char* name;
    void (*plant)(const fs::path& cache, const fs::path& victim);
    const char* note;  // a part of the one line the first use notes
    bool replaced;     // a regular file, the new cache, at the path afterwards
};

const Planted kPlanted[] = {
    {"symbolic_link_to_a_file_replaced_the_file_kept",
     [](const fs::path& cache, const fs::path& victim) { fs::create_symlink(victim, cache); },
     "is not a regular file", true},
    {"fifo_replaced_without_waiting",
     [](const fs::path& cache, const fs::path&) { ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0); },
     "is not a regular file", true},
    {"symbolic_link_at_a_temporary_name_not_written_through",
     [](const fs::path& cache, const fs::path& victim) {
         fs::create_symlink(victim, cache.string() + ".new" + std::to_string(::getpid()));
     },
     "building the index", true},
    {"directory_passed_over",
     [](const fs::path& cache, const fs::path&) { fs::create_directory(cache); },
     "cannot write the cache", false},
    {"cache_folder_a_file_passed_over",
     [](const fs::path& cache, const fs::path&) {
         fs::remove(cache.parent_path());
         Spill(cache.parent_path(), "a file where the folder should be");
     },
     "cannot write the cache", false},
};

TEST_F(DictionaryCache, WhatIsPlantedAtItsPathIsNeitherFollowedNorWaitedOn) {
    for (const Planted& row : kPlanted) {
        SCOPED_TRACE(row.name);
        const fs::path cache(location_.cache);
        const fs::path victim = folder_ / "victim";
        fs::remove_all(cache.parent_path());
        fs::create_directories(cache.parent_path());
        Spill(victim, "keep");
        row.plant(cache, victim);
        ::alarm(120);  // a run that waits on a FIFO for ever ends the test
        const auto fixer = Open(location_);
        ::alarm(0);
        EXPECT_EQ(fixer->Mend(kFixtureRestored), kFixtureMended);
        ASSERT_EQ(notes_.size(), 1u) << ::testing::PrintToString(notes_);
        EXPECT_TRUE(Contains(notes_[0], row.note)) << notes_[0];
        EXPECT_EQ(Slurp(victim), "keep") << "written through a planted link";
        EXPECT_EQ(IsRegularFile(cache), row.replaced);
        EXPECT_EQ(Temporaries(), std::vector<std::string>());
        if (row.replaced) {
            Open(location_);
            EXPECT_EQ(notes_, std::vector<std::string>()) << "the new cache is read next time";
        }
    }
}

TEST_F(DictionaryCache, NoCacheFolderIsSaidAndTheIndexBuiltInMemory) {
    location_.cache.clear();
    const auto fixer = Open(location_);
    EXPECT_EQ(fixer->Mend(kFixtureRestored), kFixtureMended);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_TRUE(Contains(notes_[0], "no folder for the cache")) << notes_[0];
}

// kudrnej -r --fix started in a process group of its own, with the fixture
// dictionary, `unmunch` and the cache folder `cache_home`.
pid_t StartKudrnej(const fs::path& dictionary, const fs::path& unmunch, const fs::path& cache_home,
                   const fs::path& errors) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    ::setenv("ROZEDAZOZ_DICTIONARY", dictionary.c_str(), 1);
    ::setenv("ROZEDAZOZ_UNMUNCH", unmunch.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::execl(KUDRNEJ_PATH, "kudrnej", "-r", "--fix", static_cast<char*>(nullptr));
    ::_exit(127);
}

struct Stop {
    const char* name;
    int signal;
    bool temporary_left;  // by the stopped build, until the next one
};

const Stop kStops[] = {
    {"interrupt_removes_the_temporary_file", SIGINT, false},
    {"terminate_removes_the_temporary_file", SIGTERM, false},
    {"kill_leaves_it_for_the_next_build_to_remove", SIGKILL, true},
};

TEST_F(DictionaryCache, BuildStoppedByASignalLeavesNoTemporaryFile) {
    // unmunch that takes its time: the build is stopped while it waits.
    const fs::path slow = Script("slow-unmunch", "exec sleep 60");
    const fs::path cache_home = folder_ / "home-cache";
    location_.cache = (cache_home / "rozedazoz" / "cs_CZ.forms").string();
    const fs::path dictionary = fs::path(location_.dic).replace_extension();
    for (const Stop& row : kStops) {
        SCOPED_TRACE(row.name);
        const pid_t pid = StartKudrnej(dictionary, slow, cache_home, folder_ / "errors");
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Temporaries().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const bool building = !Temporaries().empty();
        ::kill(pid, row.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::kill(-pid, SIGKILL);  // the slow unmunch
        ASSERT_TRUE(building) << "no temporary file while building; " << Slurp(folder_ / "errors");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
        EXPECT_EQ(Temporaries().empty(), !row.temporary_left);
        // The next build (with the real unmunch) removes what is left.
        const auto fixer = Open(location_);
        EXPECT_EQ(fixer->Mend(kFixtureRestored), kFixtureMended);
        EXPECT_EQ(Temporaries(), std::vector<std::string>());
        EXPECT_TRUE(IsRegularFile(location_.cache));
        fs::remove_all(cache_home);
    }
}

TEST_F(DictionaryCache, FirstUsesAtOnceBuildOnce) {
    const fs::path log = folder_ / "unmunch-runs";
    const fs::path counting = Script(
        "counting-unmunch", "echo run >> '" + log.string() + "'\nsleep 1\nexec unmunch \"$@\"");
    location_.unmunch = counting.string();
    constexpr int kUses = 4;
    std::vector<pid_t> uses;
    for (int i = 0; i < kUses; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const auto fixer = lexicon::Fixer::Open(location_, nullptr);
            ::_exit(fixer->Mend(kFixtureRestored) == kFixtureMended ? 0 : 1);
        }
        uses.push_back(pid);
    }
    for (const pid_t pid : uses) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(Slurp(log), "run\n") << "unmunch runs once, the other uses wait for its index";
    EXPECT_TRUE(IsRegularFile(location_.cache));
    EXPECT_EQ(Temporaries(), std::vector<std::string>());
}

// kudrnej with a cache folder that is a file: the output right, exit 0, one
// line on standard error that says so (and no line about building "once").
TEST_F(DictionaryCache, KudrnejSaysInOneLineThatTheCacheCannotBeWritten) {
    const fs::path not_a_folder = folder_ / "not-a-folder";
    Spill(not_a_folder, "");
    const Outcome outcome = RunFix(kFixtureChat, not_a_folder);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kFixtureMended);
    EXPECT_EQ(outcome.err, "kudrnej: cannot write the cache " + not_a_folder.string() +
                               "/rozedazoz/cs_CZ.forms (Not a directory): the index of the Czech "
                               "dictionary's word forms is built in memory for this run\n");
}

// The environment a row sets (nullptr: unset) and the cache folder it gives;
// "<password>" stands for the home of the user's password database entry.
struct Environment {
    const char* name;
    const char* xdg_cache_home;
    const char* home;
    const char* cache_home;
};

const Environment kEnvironments[] = {
    {"absolute_xdg_cache_home_used", "/var/tmp/c", "/home/eva", "/var/tmp/c"},
    {"relative_xdg_cache_home_ignored", "cache", "/home/eva", "/home/eva/.cache"},
    {"empty_xdg_cache_home_ignored", "", "/home/eva", "/home/eva/.cache"},
    {"no_home_the_password_database_s", nullptr, nullptr, "<password>/.cache"},
    {"relative_home_the_password_database_s", nullptr, "eva", "<password>/.cache"},
};

void SetOrUnset(const char* name, const char* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

TEST(CacheHome, FollowsTheXdgBaseDirectoryRules) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string password_home = entry->pw_dir;
    std::optional<std::string> saved[2];
    const char* names[2] = {"XDG_CACHE_HOME", "HOME"};
    for (int i = 0; i < 2; ++i)
        if (const char* value = std::getenv(names[i])) saved[i] = value;
    for (const Environment& row : kEnvironments) {
        SCOPED_TRACE(row.name);
        SetOrUnset("XDG_CACHE_HOME", row.xdg_cache_home);
        SetOrUnset("HOME", row.home);
        std::string expected = row.cache_home;
        if (expected.starts_with("<password>"))
            expected = (password_home == "/" ? "" : password_home) + expected.substr(10);
        EXPECT_EQ(lexicon::CacheHome(), expected);
        EXPECT_EQ(lexicon::SystemLocation().cache, expected + "/rozedazoz/cs_CZ.forms");
    }
    for (int i = 0; i < 2; ++i) SetOrUnset(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace roz::testing
