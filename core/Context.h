#pragma once
// The shared editor state: selection, screen state, clipboards and a few render switches.
// One live instance (OpenProject::Current().Context); every undoable operation keeps its own Clone.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class RenderTexture;
}
namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
class AnimParam;
class PPath;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::UI {
class UIExplorer;
}

namespace Quorvel {

enum class EUIState : int {
    Prop = 0,
    Curve = 1,
    Band = 2,
    Wiggle = 3,
    Export = 4,
    Home = 5,
    MINI = 6,
    TP = 7,
    Expression = 8,
};

// The enumerator's name ("Prop", "Home", ...), as the project log writes it.
const char* ToString(EUIState state);

class Context {
public:
    Context() = default;

    std::shared_ptr<Logic::Node> Node;
    float MINIFPS = 0.0f;
    std::shared_ptr<Logic::Node> AddForGroup;
    std::shared_ptr<Data::NData> Prop;
    std::shared_ptr<Data::AnimParam> Param;
    bool TimeEditorOpened = false;
    std::shared_ptr<Logic::Node> SelectedTimeEditorNode;
    std::shared_ptr<Data::NData> ClippedProp;
    std::shared_ptr<Logic::Node> ClippedNode;
    std::shared_ptr<Data::PPath> ClippedPath;
    bool ForceHighResolution = false;
    UI::UIExplorer* CurExplorer = nullptr; // owned by the UI; null when no browser is open
    std::shared_ptr<Data::PKeyFrame> ClippedCurveCur;
    std::shared_ptr<Data::PKeyFrame> ClippedCurveNext;
    std::string ExpressionError;
    std::string ExpressionLog;
    std::shared_ptr<Engine::RenderTexture> CurRenderTarget;

    // Read from any thread (the project log), written by the main thread.
    EUIState UIState() const { return uiState_.load(std::memory_order_relaxed); }
    void SetUIState(EUIState s) { uiState_.store(s, std::memory_order_relaxed); }

    bool IsProject() const;     // an editor screen: 0 to 3 and 8
    bool IsParamEditor() const; // 1 to 3 and 8
    bool DoShortcut() const;    // 0 to 3 (not in the expression editor)
    bool IsHome() const { return UIState() == EUIState::Home; }
    bool IsMINI() const { return UIState() == EUIState::MINI; }
    bool IsTP() const { return UIState() == EUIState::TP; }
    bool IsBatchExporting() const;
    bool IsBackingHome() const;
    // Whether the batch-export panel is shown; the panel installs the answer.
    static inline std::function<bool()> BatchExportShown;

    // The status bar's layer while the clip editor is open, else Node.
    std::shared_ptr<Logic::Node> SubNode() const;

    void Reset();
    std::shared_ptr<Context> Clone() const;

private:
    std::atomic<EUIState> uiState_{EUIState::Prop};
};

} // namespace Quorvel
