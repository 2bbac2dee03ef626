// Starting the real kudrnej from a test.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace roz::testing {

// Starts `program` with `args` after it, under the given file actions and this
// process's environment. Returns posix_spawn's result; `pid` is set on success.
inline int SpawnWithArgs(const char* program, const std::vector<std::string>& args,
                         const posix_spawn_file_actions_t* actions, pid_t& pid) {
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    return posix_spawn(&pid, program, actions, nullptr, argv.data(), environ);
}

}  // namespace roz::testing
