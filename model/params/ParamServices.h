#pragma once
// What the parameter model asks of subsystems that are built on top of it or beside it
// (project configuration, easing and noise helpers, audio analysis, the editor canvas,
// localisation, the expression host). Each entry has a safe default; the owning subsystem
// installs the real call once it exists. Main thread only.
#include "engine/serial/Version.h"
#include "model/params/ParamTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class RenderTexture;
class Texture;
} // namespace Engine

namespace Quorvel::Logic {
class NodeBase;
}

namespace Quorvel::Data {

class PEnum;
class AnimParam;
class BaseParam;
class NData;

// One frame of the project audio's spectrum for a parameter (AudioSampler.GetSpectrumData).
struct SpectrumData {
    std::vector<float> bands;      // plain band values
    std::vector<float> bandBuffer; // smoothed band values
};

// One leaf of a choice's option tree (a browser tree resource), with its parent's name.
struct OptionLeaf {
    std::string name;
    std::string parent;
};

// The result an expression leaves in its "_val" global.
struct ExpressionValue {
    enum class Kind { None, Number, Text, List } kind = Kind::None;
    double number = 0;
    std::string text;
    std::vector<double> list;
};

// One MiniScript interpreter owned by an animatable parameter (created on first use).
class IExpressionRuntime {
public:
    virtual ~IExpressionRuntime() = default;
    // New source text; drops the compiled program.
    virtual void SetSource(const std::string& source) = 0;
    virtual void Compile() = 0;
    // Restarts the script, sets the host globals for `param` and "time", clears the expression
    // error and runs with the time limit; errors go to the editor context, never thrown.
    virtual void Run(AnimParam& param, float time) = 0;
    // The "_val" global after the last run, or Kind::None.
    virtual ExpressionValue GetVal() const = 0;
};

// What the layer pickers of choice parameters need of the layer tree.
struct LayerTreeServices {
    using Layers = std::vector<Logic::NodeBase*>;
    // The parent's child list (bottom layer first, the layer itself among them); empty at the root.
    std::function<Layers(const Logic::NodeBase&)> Siblings;
    std::function<Layers(const Logic::NodeBase&)> Children;
    std::function<bool(const Logic::NodeBase&, float worldTime)> InRange;
    // The layer's picture target, or its 64 x 64 thumbnail target.
    std::function<std::shared_ptr<Engine::RenderTexture>(const Logic::NodeBase&, bool thumbnail)> Target;
    std::function<bool(const Logic::NodeBase&)> IsViewModel;   // a 3D model view layer
    std::function<std::shared_ptr<Engine::Texture>()> Checker; // the UI style's checkerboard
    // The descendants of the project root a path picker offers, in order.
    std::function<Layers(const PEnum&)> PathCandidates;
    std::function<std::string(const Logic::NodeBase&)> UID;
    std::function<Logic::NodeBase*(const std::string& uid)> FindByUID;
};

struct ParamServices {
    std::function<float()> FPS; // the project frame rate; 30 until a project configuration exists
    // Fractal noise: amp * (sum / total - 0.5) over the octaves.
    std::function<float(float x, float y, float freq, float amp, int octaves, float ampMult)> OctavePerlin;
    std::function<std::optional<SpectrumData>(AnimParam&, int frame, float decrease, float decreaseAcc, float range,
                                              const std::string& tool)>
        GetSpectrumData;
    // The editor canvas after a parameter was set with refreshUI.
    std::function<void(BaseParam&, const ParamSetResult&)> OnSetParam;
    std::function<bool()> ColorPickerShowing;
    // The property panel's hint row of `prop` (its first row, when that is an information or
    // warning row) shows `text`, `height` high; `type` 0 information, 1 warning.
    std::function<void(const NData& prop, const std::string& text, float height, int type)> ShowHintRow;
    std::function<std::string(const std::string&)> LocString;
    std::function<std::string(const std::string&)> ManualUrl; // help address by key
    std::function<std::pair<int, int>()> ProjectResolution;   // render size without high resolution
    // The render command of a prop that is a render property, none otherwise.
    std::function<std::optional<int>(const NData&)> RenderCommandOf;
    std::function<std::unique_ptr<IExpressionRuntime>(AnimParam&)> CreateExpressionRuntime;
    // The leaves of the option tree resource `path`, in order (the font tree with the user's
    // fonts appended); none when there is no such resource.
    std::function<std::optional<std::vector<OptionLeaf>>(const std::string& path)> OptionTree;
    LayerTreeServices Tree;
    Engine::Serial::Version DataVersion{2, 1, 0};

    static ParamServices& Get();
    static ParamServices Defaults();
};

// Render commands that produce the layer's own picture (ViewRender, Mesh).
inline constexpr int kRenderCommandViewRender = 8;
inline constexpr int kRenderCommandMesh = 13;

} // namespace Quorvel::Data
