// SPDX-License-Identifier: MIT
// The page's module carries none of the model's tables in its own data: the
// word counts and the language model's image come in the dictionary data
// file (data_file.h), whose sections the page's mender is built from. So the
// tables built into a program are empty here, and nothing on the page asks
// for them:
//   BuiltinTable(ModelTable::kImage).empty()
#include "mending/model_data.h"

namespace roz::mending {

std::string_view BuiltinTable(ModelTable /*table*/) noexcept { return {}; }

}  // namespace roz::mending
