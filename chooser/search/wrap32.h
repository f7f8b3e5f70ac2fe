// Plain signed 32-bit arithmetic on cents and counts, as the search does it:
// it wraps around instead of being undefined, and a division by zero is an
// error the user is shown, not the end of the process.
#pragma once

#include "error.h"
#include "low32.h"

#include <cstdint>

namespace chooser::wrap32 {

inline std::int32_t add(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}
inline std::int32_t sub(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}
inline std::int32_t mul(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) * std::uint32_t(b));
}
inline std::int32_t div(std::int32_t a, std::int32_t b) {
    if (b == 0)
        throw platform::DivByZeroError();
    if (b == -1 && a == INT32_MIN)
        throw platform::IntOverflowError();
    return a / b;
}
// The low 32 bits of a wider value, read as signed.
inline std::int32_t low(std::int64_t v) {
    return platform::low32(v);
}

} // namespace chooser::wrap32
