/*
 * Turns collected code-frame reads into one project text. Assemble takes the payload lengths the
 * frames name, gathers the distinct chunks of each frame number, and inflates their combinations
 * until a second one succeeds or a limit is met; exactly one success gives the result. Read drives
 * a TPScan through a video and ends in the same assembly. Inflate and Assemble share InflateUpTo,
 * which caps the output and tells an oversized stream from a corrupt one.
 */
#include "mini/TPReader.h"

#include <zlib.h>

#include <algorithm>

#include "mini/TPFormat.h"
#include "mini/TPScan.h"

namespace Quorvel::MINI {

using namespace TPFormat;

namespace {

// Borrows its chunk from the reads passed to Assemble, which must outlive it.
struct Candidate {
    const std::vector<std::uint8_t>* chunk;
    int corrected;
};

} // namespace

// A stream cut short makes inflate stop with Z_BUF_ERROR, which ends the loop as Corrupt; `out`
// holds text only on Done.
TPReader::EInflate TPReader::InflateUpTo(const std::vector<std::uint8_t>& payload, std::size_t limit, std::string& out,
                                         std::size_t& inflated) {
    out.clear();
    inflated = 0;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return EInflate::Corrupt;
    z.next_in = const_cast<Bytef*>(payload.data());
    z.avail_in = static_cast<uInt>(payload.size());
    std::vector<char> buffer(1 << 16);
    int rc = Z_OK;
    bool tooLarge = false;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - z.avail_out;
        inflated += produced;
        // Checked before the append, so `out` never grows past the limit, while `inflated` already
        // counts this block against the caller's budget.
        if (out.size() + produced > limit) {
            tooLarge = true;
            break;
        }
        out.append(buffer.data(), produced);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    const bool ok = !tooLarge && rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!ok) out.clear();
    return ok ? EInflate::Done : tooLarge ? EInflate::TooLarge : EInflate::Corrupt;
}

bool TPReader::Inflate(const std::vector<std::uint8_t>& payload, std::string& out, std::string* error) {
    std::size_t inflated = 0;
    const EInflate r = InflateUpTo(payload, kMaxProjectBytes, out, inflated);
    if (r != EInflate::Done && error)
        *error = r == EInflate::TooLarge ? "the project is larger than the reader accepts" : "inflate failed";
    return r == EInflate::Done;
}

TPReader::Result TPReader::Assemble(const Collected& reads) {
    Result result;
    if (reads.empty()) {
        result.Status = EResult::NoCode;
        result.Error = "no template code was found at the end of the video";
        return result;
    }
    result.Status = EResult::CodeCorrupt;
    // Totals the frames name, most named first (a damaged header may name a wrong one).
    std::map<int, int> totals;
    for (const auto& [k, list] : reads)
        for (const auto& r : list) ++totals[r.TotalSize];
    std::vector<std::pair<int, int>> order(totals.begin(), totals.end());
    // The sort is stable over the map's ascending keys, so lengths named equally often are tried
    // smallest first.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    for (const auto& [total, count] : order) {
        (void)count;
        const int frames = FrameCount(total);
        std::vector<std::vector<Candidate>> options(static_cast<size_t>(frames));
        int missing = -1;
        for (int k = 0; k < frames && missing < 0; ++k) {
            auto it = reads.find(k);
            if (it != reads.end())
                for (const auto& r : it->second) {
                    if (r.TotalSize != total) continue;
                    for (const auto& chunk : r.Chunks) {
                        auto& list = options[static_cast<size_t>(k)];
                        // Doubled video frames deliver the same chunk repeatedly. Merging equal
                        // ones keeps them from multiplying the combinations or counting as two
                        // successes, which would look ambiguous; the lowest repair count is kept.
                        auto same = std::find_if(list.begin(), list.end(),
                                                 [&](const Candidate& c) { return *c.chunk == chunk; });
                        if (same == list.end()) list.push_back({&chunk, r.Corrected});
                        else same->corrected = std::min(same->corrected, r.Corrected);
                    }
                }
            if (options[static_cast<size_t>(k)].empty()) missing = k;
        }
        if (missing >= 0) {
            result.Error = "code frame " + std::to_string(missing) + " of " + std::to_string(frames) +
                           " is missing or damaged beyond repair";
            continue;
        }
        std::size_t combos = 1;
        for (const auto& o : options) {
            // Breaking off at once keeps the product from overflowing: 12 frames with two chunks
            // each make 4096 and pass, 13 exceed the limit.
            combos *= o.size();
            if (combos > static_cast<std::size_t>(kMaxCombinations)) break;
        }
        if (combos > static_cast<std::size_t>(kMaxCombinations)) {
            result.Error = "the damage in the code frames cannot be located with certainty";
            continue;
        }
        int found = 0;
        std::string text, candidate;
        int corrected = 0;
        std::vector<std::uint8_t> payload;
        payload.reserve(static_cast<size_t>(total));
        // One combination past the size limit ends the search: the others differ from it in a few
        // bytes and are the same bomb. All together inflate no more than kMaxInflatedBytes.
        std::size_t budget = kMaxInflatedBytes;
        bool tooLarge = false;
        for (std::size_t c = 0; c < combos && found < 2 && !tooLarge; ++c) {
            payload.clear();
            std::size_t rest = c;
            int fixed = 0;
            for (const auto& o : options) {
                // `c` is read as a mixed-radix number with one digit per frame. With 2 and 3
                // options, c = 5 picks 5 % 2 = 1, then 2 % 3 = 2: the second chunk of frame 0 and
                // the third of frame 1.
                const Candidate& pick = o[rest % o.size()];
                rest /= o.size();
                payload.insert(payload.end(), pick.chunk->begin(), pick.chunk->end());
                fixed += pick.corrected;
            }
            std::size_t inflated = 0;
            const EInflate r = InflateUpTo(payload, std::min(budget, kMaxProjectBytes), candidate, inflated);
            // Corrupt streams use up the budget too; once it is gone, the next output gives
            // TooLarge and stops the search.
            budget -= std::min(budget, inflated);
            if (r == EInflate::TooLarge) tooLarge = true;
            if (r != EInflate::Done) continue;
            // `candidate` can be moved from here because InflateUpTo clears it before each use.
            if (++found == 1) {
                text = std::move(candidate);
                corrected = fixed;
            }
        }
        if (found == 1) {
            result.Status = EResult::Succeed;
            result.Error.clear();
            result.Project = std::move(text);
            result.Frames = frames;
            result.Corrected = corrected;
            return result;
        }
        // Ends the whole assembly, where the other failures go on to the next payload length.
        if (tooLarge) {
            result.Error = "the project is larger than the reader accepts";
            return result;
        }
        result.Error = found > 1 ? "the damage in the code frames cannot be located with certainty"
                                 : "the code frames do not hold a valid compressed project";
    }
    return result;
}

TPReader::Result TPReader::Read(const std::string& videoPath) {
    // The steps a screen runs one per frame, here in order on this thread.
    TPScan scan;
    Result result;
    // On failure Status keeps its default, NoCode.
    if (!scan.Open(videoPath, &result.Error, true)) return result;
    TPScan::EPhase phase = scan.Phase();
    while (phase == TPScan::EPhase::Search || phase == TPScan::EPhase::Collect) {
        scan.Fetch();
        phase = scan.Read();
    }
    // A scan that found nothing ends here too: Assemble turns the empty reads into NoCode.
    return scan.Finish();
}

} // namespace Quorvel::MINI
