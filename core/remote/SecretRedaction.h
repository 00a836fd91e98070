#pragma once
// Settings documents carry the cloud store's credentials; before one is written to a log its
// credential members (names beginning with "accesskey", any case, at any depth, also inside
// string members that hold JSON text) are replaced by a marker.
#include <string>

namespace Quorvel {

inline constexpr const char* kRedacted = "<redacted>";

// The JSON text with its credentials masked; a text that is not JSON is not reproduced at all.
std::string RedactSecrets(const std::string& jsonText);

} // namespace Quorvel
