#pragma once
// The device's unique identifier for the start log and new projects: derived from the machine id
// by a keyed hash, so that what the log and project files carry cannot be traced back to the id
// (which other programs may use), yet stays the same on this machine.
#include <string>

namespace Quorvel {

class DeviceId {
public:
    // The identifier of this machine (32 hex digits), or "" when it has no readable machine id.
    static std::string Get();
    // The same from the machine id in `file` (its first line); "" when it is missing or empty.
    static std::string FromMachineIdFile(const std::string& file);
};

} // namespace Quorvel
