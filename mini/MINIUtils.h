#pragma once
// The rules that decide what a template shows in MINI mode: which parameters are exposed, which
// are driven through a prop's editor panel, and the "mini" marker file that tells MINI projects
// from others in the library.
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
class NData;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::MINI {

enum class EMINICHECK : int { Supported = 0, NotSupported = 1, HasKeyFrame = 2 };

// The prop editor panel a parameter is shown through, when it has one.
struct EditorChoice {
    bool Has = false;
    std::string Label;                 // shown on the control's button
    std::shared_ptr<Data::NData> Data; // what the panel edits (the prop, or a choice's stand-in)
};

class MINIUtils {
public:
    static constexpr const char* MarkerFile = "mini";

    static EMINICHECK CheckCompatibility(const Data::BaseParam& bp);
    static EditorChoice CheckGetEditor(const Data::BaseParam& bp);
    // The owning pointer of the parameter's prop, found among its layer's props (none without).
    static std::shared_ptr<Data::NData> PropOf(const Data::BaseParam& bp);
    // Visible in the UI, flagged and compatible.
    static bool IsExposed(const Data::BaseParam& bp);
    // The exposed parameters of `root`'s tree (nested ones included), in list order.
    static std::vector<std::shared_ptr<Data::BaseParam>> ExposedParams(const Logic::Node& root);
    // Writes "mini" (text "temp") into `projectFolder` when some layer of `root` is the main layer,
    // removes it when none is. File errors are swallowed; true when the file is as it should be.
    static bool SyncMarkerFile(const Logic::Node& root, const std::string& projectFolder);
};

} // namespace Quorvel::MINI
