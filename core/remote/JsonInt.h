#pragma once
// A JSON integer that fits in an int; nullopt for any other value.
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace Quorvel {

inline std::optional<int> JsonInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    const auto n = v.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

} // namespace Quorvel
