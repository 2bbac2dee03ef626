// SPDX-License-Identifier: MIT
// The page's data file for the dictionary mode: named sections of bytes in
// one file, readable with a pager up to the first binary section, so that the
// licence notice, the first section, is what a reader sees first. make_data
// writes it and the build gzips it; the page reads it back after
// decompressing it.
//
//   "ROZDATA 1\n" then, per section, "<name> <size in bytes>\n<bytes>\n"
//
//   const std::string file = WriteDataFile({{"notice", "GPL-2"}, {"forms", packed}});
//   ReadDataFile(file).at("forms") == packed
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace roz::web {

using DataSections = std::vector<std::pair<std::string, std::string>>;

std::string WriteDataFile(const DataSections& sections);

// The sections by name, viewing `file`. Throws roz::Error when the file is not
// one (a truncated download, another file at its address).
std::map<std::string, std::string_view, std::less<>> ReadDataFile(std::string_view file);

}  // namespace roz::web
