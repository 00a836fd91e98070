#pragma once
// The batch-export panel of the overlay canvas: exports a saved project folder without opening it
// in the editor. It reads the project (which stands in for the open one meanwhile), shows its
// export settings list, or only a warning when it re-runs an export that did not finish last
// time (then at half the export size), and a start control that turns into the progress bar.
// When the exporter stops the panel closes and the open project is back.
#include "ui/kit/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
class Label;
class RawImage;
class RectTransform;
} // namespace Engine::UI

namespace Quorvel {
class BatchExporter;
} // namespace Quorvel

namespace Quorvel::UI {

class UIExportParams;

class UIBatchExporter : public Widget {
public:
    std::vector<Engine::UI::Image*> Bkgs;
    std::vector<Engine::UI::Graphic*> Fronts;
    Engine::UI::Image* Header = nullptr;
    Engine::UI::Label* Title = nullptr;
    UIExportParams* ExportParams = nullptr;
    Engine::UI::RectTransform* DummyView = nullptr;
    Engine::UI::RawImage* Preview = nullptr;
    Engine::UI::RectTransform* StartExport = nullptr;
    Engine::UI::Label* ProgressText = nullptr;
    Engine::UI::RectTransform* ProgressFill = nullptr;
    Engine::UI::RectTransform* ProgressBkg = nullptr;
    // Re-running an interrupted export: the render size is halved while the panel shows.
    bool Retrying = false;

    // The panel on the overlay canvas (made on first use).
    static UIBatchExporter* Instance();
    static UIBatchExporter* Existing();

    bool Shown() const;
    void Activate(const std::string& projectDir, bool retry);
    void _Activate();
    void OnExport();
    void _OnExport();
    void ShowProgress(float p, const std::string& info);
    void Deactivate(bool save);

    bool Waiting() const { return waiting_; }
    bool InExporting() const { return inExporting_; }
    BatchExporter* Engine() const { return engine_; }

    void Update() override;
    void OnCreated() override;
    void OnDestroy() override;

private:
    void loaded();
    void failed();
    // The start once a video of the same name may be replaced.
    void startExport();
    // Saves the read project when its settings were changed in the list: they are the project's,
    // kept for its next export as the editor keeps them.
    void keepSettings();

    BatchExporter* engine_ = nullptr;
    bool loading_ = false;
    bool waiting_ = false;
    bool inExporting_ = false;
    int showProgressIn_ = -1; // frames until the start control shows again as the progress bar
    int previousState_ = 0;
    bool hadProject_ = false;
    std::string plannedOutput_;
    std::string settingsSeen_; // the read project's settings as loaded or last saved
};

} // namespace Quorvel::UI
