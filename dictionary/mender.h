// SPDX-License-Identifier: MIT
// The word source lexicon's form index implements, under the name it had
// before the mending moved to mending/; form_source.h is the real one.
#pragma once

#include "mending/form_source.h"

namespace roz::dictionary {
using FormSource = mending::FormSource;
}  // namespace roz::dictionary
