// SPDX-License-Identifier: MIT
// The word key lexicon's form index files forms by, under the name it had
// before the mending moved to mending/; mending/key.h is the real one.
#pragma once

#include "mending/key.h"

namespace roz::dictionary {
using mending::WordKey;
}  // namespace roz::dictionary
