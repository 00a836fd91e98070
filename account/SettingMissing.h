#pragma once
// The reason a feature cannot start: a setting it needs is not set. The text comes from the
// table in the user's language; without a table the key itself stands, as it names the setting,
// so the reason is never empty (an empty one means "nothing missing").
#include "core/Extension.h"

#include <string>

namespace Quorvel::Account {

inline std::string SettingMissing(const std::string& key) {
    std::string text = Extension::LocString(key);
    return text.empty() ? key : text;
}

} // namespace Quorvel::Account
