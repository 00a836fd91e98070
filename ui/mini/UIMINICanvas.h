#pragma once
// The MINI screen (App.UIMINI): a template project used rather than edited. The picture fills
// the top; below it the controls of the exposed parameters (group bar and upper panel), the main
// layer's strip with its trim handles, a play button, the project's title and an export button.
// Its player steps the main layer at 25 frames a second; export covers the main layer's kept
// range. While it shows, the frame rate and render size follow the main video.
#include "core/StateProcess.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Canvas;
class Image;
class Label;
class Button;
} // namespace Engine::UI
namespace Quorvel::Data {
class BaseParam;
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Frame;
class Node;
class NodeGroup;
} // namespace Quorvel::Logic

namespace Quorvel::UI {

class UIMINIParamBottom;
class UIMINIParamUp;
class UIMINIPreview;
class UIViewContainer;
class UIViewport;

class UIMINICanvas : public Widget {
public:
    static constexpr float PlayFPS = 25.0f;
    static constexpr float TopHeight = 60.0f;
    static constexpr int SortingOrder = 10;

    // The screen (made hidden on first use), and the hooks through which the loader, the shared
    // editor calls and the configuration reach it.
    static UIMINICanvas* Instance();
    static UIMINICanvas* Existing();
    static void Install();
    // Opens a project folder in MINI mode: the main layer's media is picked, then the screen shows.
    static bool OpenProject(const std::string& folder);

    Engine::UI::Canvas* Canvas = nullptr;
    // The screen inside the safe area; the parts below are laid out in it.
    Engine::SceneObject* Frame = nullptr;
    Engine::SceneObject* Up = nullptr;
    Engine::SceneObject* Bottom = nullptr;
    Engine::SceneObject* TimeBar = nullptr;
    // The screen's own view region: its viewport and one instance of each canvas tool, which the
    // editor's accessors hand out while the state is MINI.
    UIViewContainer* View = nullptr;
    UIViewport* Viewport = nullptr;
    UIMINIParamUp* ParamUP = nullptr;
    UIMINIParamBottom* ParamBottom = nullptr;
    UIMINIPreview* Preview = nullptr;
    Engine::UI::Image* PlayIcon = nullptr;
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Button* ExportButton = nullptr;
    Engine::UI::Button* BackButton = nullptr;

    void Activate(const std::shared_ptr<Logic::Node>& root);
    void Deactivate();
    bool IsShown() const;
    void Play();
    void StopPlay();
    bool IsPlaying() const;
    void Seek(float p);
    void SetMainNodeTime(float p);
    void OnExport();
    void StopExport();
    void ResetUI();
    // The canvas tools of the region follow the picture (after a seek, a frame, a layout).
    void RefreshTool();
    void RetrieveKeyframes();
    void KeepKeyFrameTime();
    void DeletePickedAsset();
    float GetBottomHeight();
    void OnLayout();

    const std::shared_ptr<Logic::Node>& Main() const { return main_; }
    const std::vector<std::shared_ptr<Data::BaseParam>>& ExposedParams() const { return exposed_; }
    const std::string& PlayerState() const { return state_.CurrentState(); }
    float Morph() const { return curMorph_; }

    void Update() override;

private:
    void Build();
    void RegisterStates();
    void NewFrame();
    void KeepThumbnail();

    StateProcess state_{false};
    std::shared_ptr<Logic::Frame> curFrame_;
    std::shared_ptr<Logic::Node> main_;
    std::vector<std::shared_ptr<Data::PKeyFrame>> keyFrames_, oriKeyFrames_;
    std::shared_ptr<Data::DataTimeLine> oriTimeLine_;
    std::vector<std::shared_ptr<Data::BaseParam>> exposed_;
    float next_ = -1.0f;
    double lastPlayTime_ = 0.0;
    float curMorph_ = 1.0f, tarMorph_ = 1.0f;
    bool playShown_ = true;
    // The project's library picture is looked for once per opening, at its first drawn frame.
    bool thumbnailKept_ = false;
    float laidOutHeight_ = -1.0f;
};

} // namespace Quorvel::UI
