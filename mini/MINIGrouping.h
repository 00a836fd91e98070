#pragma once
// How the exposed parameters become the MINI screen's controls: ungrouped parameters first, by
// their order number, one control per shared name and class; each named group one button that
// opens a second level; playback-speed, motion-blur and colour-grading view controls added by
// the flags and layer settings.
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
}
namespace Quorvel::Logic {
class NodeMedia;
class NodeMediaVideo;
} // namespace Quorvel::Logic

namespace Quorvel::MINI {

using ParamList = std::vector<std::shared_ptr<Data::BaseParam>>;

struct GroupResult {
    std::string Group;
    ParamList Params;
};

struct SyncResult {
    std::string SyncName;
    ParamList Params;
};

// One future control.
struct ParamResult {
    std::string Name;
    ParamList Params;
    std::shared_ptr<GroupResult> Group;
    std::shared_ptr<Logic::NodeMedia> TimeLineMedia;
    std::shared_ptr<Logic::NodeMediaVideo> MotionBlurMedia;
};

// The control a result becomes.
enum class EControl { Group, Timeline, Slider, Editor, Float, Color, Text, Bool, Enum, Empty };

class MINIGrouping {
public:
    // The top-level results of the exposed list.
    static std::vector<ParamResult> TopLevel(const ParamList& exposed);
    // The results inside a named group (exposed-list order, no sort).
    static std::vector<ParamResult> GroupLevel(const GroupResult& group);
    // One sync name split by class, with the extra controls its flags and layers bring.
    static std::vector<ParamResult> ToParamResult(const SyncResult& sync);
    static EControl Choose(const ParamResult& r);

    static std::vector<GroupResult> ByGroup(const ParamList& params);
    static std::vector<SyncResult> ByName(const ParamList& params);
};

} // namespace Quorvel::MINI
