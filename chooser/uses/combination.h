// The kinds of stamps one result line lists and one use takes.
#pragma once

#include "currency.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace chooser {

// The kinds of one result line, as the line lists them: (Denomination, NUsed).
using Combination = std::vector<std::pair<platform::Currency, std::int32_t>>;

} // namespace chooser
