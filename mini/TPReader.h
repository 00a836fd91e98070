#pragma once
// Reads the project a video carries in template code frames: decodes the frames at its end
// through the media library, finds the code, reads every code frame, settles what the parity
// left open, joins the chunks and inflates them. A frame that cannot be read with certainty ends
// the read with a message; nothing is handed on that fails the payload's zlib check.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mini/TPCorrector.h"

namespace Quorvel::MINI {

class TPReader {
public:
    // Combinations of alternative chunks tried against the zlib check before giving up.
    static constexpr int kMaxCombinations = 4096;
    // Largest project text accepted from a video.
    static constexpr std::size_t kMaxProjectBytes = 256u << 20;
    // Bytes inflated over all the combinations tried: the combinations of a crafted video could
    // otherwise each inflate to the limit above.
    static constexpr std::size_t kMaxInflatedBytes = 2 * kMaxProjectBytes;

    enum class EResult { Succeed = 0, NoCode = 1, CodeCorrupt = 2 };

    struct Result {
        EResult Status = EResult::NoCode;
        std::string Error;   // why, when not Succeed
        std::string Project; // the project file's text
        int Frames = 0;      // code frames of the payload
        int Corrected = 0;   // byte pairs repaired in the frames used
    };

    // Reads `videoPath`.
    static Result Read(const std::string& videoPath);

    // The reads of every code frame met, by frame number; then the joined, inflated payload.
    // Exposed for callers that decode frames themselves.
    using Collected = std::map<int, std::vector<TPRead>>;
    static Result Assemble(const Collected& reads);
    // Inflates a zlib stream that must end exactly at the end of `payload`.
    static bool Inflate(const std::vector<std::uint8_t>& payload, std::string& out, std::string* error);

private:
    enum class EInflate { Done, Corrupt, TooLarge };
    // Inflates at most `limit` bytes; `inflated` counts what was produced, whatever the outcome.
    static EInflate InflateUpTo(const std::vector<std::uint8_t>& payload, std::size_t limit, std::string& out,
                                std::size_t& inflated);
};

} // namespace Quorvel::MINI
