#pragma once
// The built-in model templates our own code makes (no model files): the phone mock-up
// ("model/phone": a body, front bezel, camera lens and screen, and a default screen picture), the
// second phone ("model/phone2": sixteen parts with their own colours and looks), the
// laptop ("model/laptop": a base with its keyboard and a hinged lid with its screen), the camera
// ("model/camera": a body with lens and grip, seen from behind with its rear screen), the old
// television ("model/oldtv": a wooden cabinet with a curved screen, its map and mask) and
// the lighting card ("model/lighting": a gently domed card with a rounded mask) and the embers
// particle effect ("particle1/embers": warm sparks rising from the layer's foot), the broken phone
// ("model/phonebroken": a break window whose pieces are the phone's screen glass) and the book
// ("model/book": an open book whose printed pages turn). Also the
// new-layer entries under "_NewNode/_3D/_AssetStore/" that make their layers.
#include <string>

namespace Quorvel::Models {

class BuiltInModels {
public:
    static constexpr const char* kPhone = "model/phone";
    static constexpr const char* kPhone2 = "model/phone2";
    static constexpr const char* kLighting = "model/lighting";
    static constexpr const char* kLaptop = "model/laptop";
    static constexpr const char* kCamera = "model/camera";
    static constexpr const char* kOldTV = "model/oldtv";
    static constexpr const char* kEmbers = "particle1/embers";
    static constexpr const char* kPhoneBroken = "model/phonebroken";
    static constexpr const char* kBook = "model/book";
    static constexpr const char* kNewNodeMenu = "_NewNode/_3D/_AssetStore/";
    // Registers the templates and the new-layer entry (idempotent).
    static void Register();
    // The model layer's asset name of a new-layer menu path: "view" followed by the path's fourth
    // and fifth segments in lower case ("_NewNode/_3D/_AssetStore/_Model/_Phone" gives
    // "view_model_phone"); "" when the path has fewer segments.
    static std::string AssetNameOf(const std::string& menuPath);
};

} // namespace Quorvel::Models
