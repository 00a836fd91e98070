#include "model/params/ParamServices.h"

#include "core/Extension.h"
#include "core/Util.h"
#include "engine/log/Log.h"
#include "model/params/expr/ExpressionRuntime.h"

namespace Quorvel::Data {

// What a process without the editor answers. The running program installs the audio sampler's
// spectrum, the property panel's calls, the manual pages, the project's resolution, the option
// trees and the layer tree over these; models and command-line verbs keep them.
ParamServices ParamServices::Defaults() {
    ParamServices s;
    s.FPS = [] { return 30.0f; };
    s.OctavePerlin = [](float x, float y, float freq, float amp, int octaves, float ampMult) {
        return Util::OctavePerlin(x, y, freq, amp, octaves, ampMult);
    };
    s.GetSpectrumData = [](AnimParam&, int, float, float, float, const std::string&) -> std::optional<SpectrumData> {
        return std::nullopt;
    };
    s.OnSetParam = [](BaseParam&, const ParamSetResult&) {};
    s.ColorPickerShowing = [] { return false; };
    s.ShowHintRow = [](const NData&, const std::string&, float, int) {};
    s.LocString = [](const std::string& key) { return Extension::LocString(key); };
    s.ManualUrl = [](const std::string&) { return std::string(); };
    s.ProjectResolution = [] { return std::pair<int, int>(1280, 720); };
    s.RenderCommandOf = [](const NData&) -> std::optional<int> { return std::nullopt; };
    s.CreateExpressionRuntime = [](AnimParam& owner) -> std::unique_ptr<IExpressionRuntime> {
        return std::make_unique<ExpressionRuntime>(owner);
    };
    s.OptionTree = [](const std::string&) -> std::optional<std::vector<OptionLeaf>> { return std::nullopt; };
    LayerTreeServices& t = s.Tree;
    t.Siblings = [](const Logic::NodeBase&) { return LayerTreeServices::Layers{}; };
    t.Children = [](const Logic::NodeBase&) { return LayerTreeServices::Layers{}; };
    t.InRange = [](const Logic::NodeBase&, float) { return true; };
    t.Target = [](const Logic::NodeBase&, bool) { return std::shared_ptr<Engine::RenderTexture>(); };
    t.IsViewModel = [](const Logic::NodeBase&) { return false; };
    t.Checker = [] { return std::shared_ptr<Engine::Texture>(); };
    t.PathCandidates = [](const PEnum&) { return LayerTreeServices::Layers{}; };
    t.UID = [](const Logic::NodeBase&) { return std::string(); };
    t.FindByUID = [](const std::string&) -> Logic::NodeBase* { return nullptr; };
    return s;
}

ParamServices& ParamServices::Get() {
    static ParamServices services = Defaults();
    return services;
}

} // namespace Quorvel::Data
