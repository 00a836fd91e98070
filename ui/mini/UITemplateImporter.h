#pragma once
// The template importer's panel: takes a picked video, finds and reads the project its template
// code frames carry, and hands it on: as a project of its own (opened in MINI mode when it has a
// main layer, else in the template player), or into the open project as one group layer. A
// video without readable code ends in a question offering to pick another.
#include "core/StateProcess.h"
#include "mini/TPScan.h"
#include "ui/kit/Widget.h"

#include <string>

namespace Engine::UI {
class Label;
class Slider;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITemplateImporter : public Widget {
public:
    enum class EMode { New = 0, Import = 1 };
    enum class EResult { Succeed = 0, NoCode = 1, CodeCorrupt = 2 };
    static constexpr int SortingOrder = 95;

    static UITemplateImporter* Instance();
    static UITemplateImporter* Existing();
    // Picks a video, then imports it in `mode`.
    static void PickAndImport(EMode mode);

    Engine::UI::Label* Info = nullptr;
    Engine::UI::Slider* ProgressBar = nullptr;

    void Activate(const std::string& path, EMode mode);
    void Deactivate();
    void Repick();
    bool IsShown() const;
    EMode Mode() const { return mode_; }
    EResult Result() const { return result_; }
    const std::string& State() const { return state_.CurrentState(); }

    void Update() override;

    // The search's and the reading's share done, as the bar shows it.
    float Progress() const;

private:
    void Build();
    // One video frame per engine frame: read once it has arrived (the fetch states wait for it),
    // the next one asked for at once.
    std::string StepFetch(const char* then);
    std::string StepFind();
    std::string StepDecode();
    std::string StepFinished();
    std::string StepNoCode();

    StateProcess state_{true};
    MINI::TPScan scan_;
    EMode mode_ = EMode::New;
    EResult result_ = EResult::NoCode;
    std::string pickedPath_;
};

} // namespace Quorvel::UI
