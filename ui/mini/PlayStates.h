#pragma once
// The states the MINI screen and the template page step their previews through.
namespace Quorvel::UI::PlayStates {

inline constexpr const char* kNone = "_None";
inline constexpr const char* kPlaying = "_Playing";
inline constexpr const char* kWaitToPlay = "_WaitToPlay";
inline constexpr const char* kExporting = "_Exporting";

} // namespace Quorvel::UI::PlayStates
