// The low 32 bits of a wider value, read as signed: how plain signed 32-bit
// arithmetic wraps around, computed through unsigned so it is never undefined.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::int32_t low32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

} // namespace platform
