#pragma once
// A 64-bit hash of a project's text that tells whether a save would write what was read or saved
// last. The rows the property panel shows open count as no edit. It lives in memory only.
#include <cstdint>
#include <string_view>

namespace Quorvel::Logic {
class NodeGroup;
}

namespace Quorvel::Project {

// Of a project's text as read or written.
std::uint64_t TextFingerprint(std::string_view text);
// Of the text a save of `root` would write, made as that text is (at quit that is hundreds of
// megabytes for a few thousand layers, never held whole); the same as TextFingerprint of it.
std::uint64_t ProjectFingerprint(const Logic::NodeGroup& root);

} // namespace Quorvel::Project
