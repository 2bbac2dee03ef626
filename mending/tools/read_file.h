// SPDX-License-Identifier: MIT
// The whole of a file, for the build tools (freeze_model, the page's
// make-data); throws std::runtime_error when it cannot be read.
//   const std::string table = roz::tools::ReadFile("mending/data/bigrams.tsv");
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace roz::tools {

inline std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

}  // namespace roz::tools
