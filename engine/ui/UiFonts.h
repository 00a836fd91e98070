#pragma once
// The toolkit's run-time SDF fonts, found among the system fonts once: Noto Sans regular and
// bold for Latin, Cyrillic and Greek, Noto Sans CJK for Chinese, Japanese and Korean (and as the
// fallback for any text the Latin face lacks). Glyphs are added to the atlases on demand.
#include "engine/textmesh/FontAsset.h"

#include <memory>
#include <string>

namespace Engine::UI {

class UiFonts {
public:
    // The font to lay `text` out with (null when no font is installed).
    static std::shared_ptr<FontAsset> For(const std::string& text, bool bold);
    static std::shared_ptr<FontAsset> Regular();
    static std::shared_ptr<FontAsset> Bold();
    static std::shared_ptr<FontAsset> CJK();
    // Whether the returned asset draws bold itself (else the renderer thickens it).
    static bool HasBoldFace();
    static void Reset(); // frees the atlases (tests, a lost context)
};

} // namespace Engine::UI
