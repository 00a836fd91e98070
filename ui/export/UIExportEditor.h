#pragma once
// The export screen: replaces the property panel while the open project is rendered to a video.
// It shows the export settings list, a start/pause and a stop button, a progress bar with the
// time used and the time left, and drives the exporter (start, pause, continue, stop). Opening it
// puts the editor in the export state, where the render size is the export size.
#include "ui/kit/Widget.h"

#include <string>

namespace Engine::UI {
class Image;
class Label;
class Slider;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExportParams;

class UIExportEditor : public Widget {
public:
    static constexpr float SlideSeconds = 0.3f;

    Engine::UI::Image* ExportIcon = nullptr;
    Engine::UI::Image* StopIcon = nullptr;
    Engine::UI::Slider* ProgressBar = nullptr;
    Engine::UI::Label* TimeUsed = nullptr;
    Engine::UI::Label* TimeLeft = nullptr;
    Engine::UI::Image* Blocker = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    UIExportParams* Params = nullptr;

    static UIExportEditor* Instance();
    // The screen in its own region of the editor canvas under `parent`, hidden.
    static Engine::SceneObject* CreateRegion(Engine::SceneObject* parent);
    // "hh:mm:ss" of whole seconds; "??:??:??" for a negative time.
    static std::string Time2Str(double seconds);

    bool Shown() const;
    void Activate();
    void Deactivate(bool doAnim);
    // The start/pause button: on desktop without an export folder the folder is asked first.
    void OnExport();
    void _OnExport();
    // Ends the export without keeping the file.
    void OnStop();
    void OnBack();
    void RefreshText();
    void RefreshIcon();

    void Update() override;
    void OnCreated() override;
    void OnDestroy() override;

private:
    // Moves the screen from x `from` to `to` while the editor's export layout goes from
    // `layoutFrom` to `layoutTo`, in SlideSeconds.
    void slide(float from, float to, float layoutFrom, float layoutTo, std::function<void()> done);
    // The view's full-screen button, hidden while the export layout is complete.
    static void showFullScreenButton(bool shown);

    float elapsedTime_ = 0.0f;
    int iconRunning_ = -1; // the state the buttons show, -1 before the first refresh
};

} // namespace Quorvel::UI
