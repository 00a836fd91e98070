/*
 * Imports a template from a picked video: the frames are scanned for an embedded code, the code is
 * collected and then turned into a project tree. Activate opens the scan and sets the first state,
 * after which Update drives a state machine whose steps each return the name of the next state.
 * The search and decode steps share one scan and fall back to a fetch state while a frame is
 * pending. Success either imports the tree through the file manager or saves a new project and
 * opens it; failure ends in a question offering to pick another video.
 */
#include "ui/mini/UITemplateImporter.h"
#include "model/OpenProject.h"

#include "ui/hooks/AppHooks.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiControls.h"
#include "media/QVUI.h"
#include "mini/TemplateImporter.h"
#include "model/nodes/NodeGroup.h"
#include "project/FileManager.h"
#include "ui/mini/UITP.h"
#include "ui/kit/SafeInsets.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
Engine::Handle<UITemplateImporter> s_importer;
constexpr const char* kNone = "_None";
constexpr const char* kFindFetch = "_FindFetch";
constexpr const char* kFind = "_FindFirstFrame";
constexpr const char* kDecodeFetch = "_DecodeFetch";
constexpr const char* kDecode = "_Decode";
constexpr const char* kFinished = "_Finished";
constexpr const char* kNoCode = "_NoCode";
} // namespace

// Looks the screen up without building it, so callers must expect null; Instance is the one that
// creates it.
UITemplateImporter* UITemplateImporter::Existing() { return s_importer.Get(); }

UITemplateImporter* UITemplateImporter::Instance() {
    return ShellWidgets::LazyScreen(s_importer, "UITemplateImporter", SortingOrder,
                                    [](Engine::SceneObject*, UITemplateImporter* screen) { screen->Build(); });
}

void UITemplateImporter::Build() {
    ShellWidgets::Panel(Owner(), "Dim", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    // The panel stands in the middle of what the safe area's top leaves.
    Engine::SceneObject* root = ShellWidgets::ScreenFrame(Owner(), SafeInsets::kTop);
    Engine::SceneObject* panel = CreateUiObject("Panel", root);
    // The children's widths depend on this 560: the text takes 20 + 520 + 20 and the bar 40 + 480
    // + 40.
    RectOf(panel)->SetSizeDelta({560.0f, 200.0f});
    panel->AddComponent<Image>()->color = ShellColors::Pane();
    Info = ShellWidgets::Text(panel, "Info", "", 18.0f, HAlign::Center);
    ShellWidgets::PlaceTopLeft(Info->Owner(), 20.0f, 40.0f, 520.0f, 30.0f);
    ProgressBar = UiControls::CreateSlider(panel, "ProgressBar", 0.0f, 1.0f);
    ShellWidgets::PlaceTopLeft(ProgressBar->Owner(), 40.0f, 110.0f, 480.0f, 20.0f);
    ProgressBar->SetInteractable(false);
    // The idle state returns its own name, so the machine rests here until Activate resets it.
    state_.RegisterState(kNone, [](StateProcess&) { return std::string(kNone); });
    state_.RegisterState(kFindFetch, [this](StateProcess&) { return StepFetch(kFind); });
    state_.RegisterState(kFind, [this](StateProcess&) { return StepFind(); });
    state_.RegisterState(kDecodeFetch, [this](StateProcess&) { return StepFetch(kDecode); });
    state_.RegisterState(kDecode, [this](StateProcess&) { return StepDecode(); });
    state_.RegisterState(kFinished, [this](StateProcess&) { return StepFinished(); });
    state_.RegisterState(kNoCode, [this](StateProcess&) { return StepNoCode(); });
    state_.Reset(kNone);
}

bool UITemplateImporter::IsShown() const { return Owner()->ActiveSelf(); }

void UITemplateImporter::PickAndImport(EMode mode) {
    Native::QVUI::PickMedia(
        Logic::EMedia::Video,
        [mode](std::vector<std::string> paths) {
            // An empty list or an empty first path leaves everything as it was. The screen is
            // looked up only now, so none is built until there is a file to import.
            if (!paths.empty() && !paths.front().empty()) Instance()->Activate(paths.front(), mode);
        },
        false, false);
}

void UITemplateImporter::Activate(const std::string& path, EMode mode) {
    mode_ = mode;
    pickedPath_ = path;
    // Set before the scan opens because both ways into kNoCode below rely on it to choose the
    // question's text.
    result_ = EResult::NoCode;
    Owner()->SetActive(true);
    Info->SetText(Extension::LocString("_searching_template"));
    ProgressBar->SetValueWithoutNotify(0.0f);
    std::string why;
    // A file that is no video has no code: the question offers to pick another.
    if (!scan_.Open(path, &why)) {
        Engine::Log::Error(why);
        state_.Reset(kNoCode);
        return;
    }
    state_.Reset(scan_.Phase() == MINI::TPScan::EPhase::Search ? kFindFetch : kNoCode);
}

// Read back from the bar itself, so it drops to 0 when the search gives way to decoding and
// reaches 1 only once a tree has been built.
float UITemplateImporter::Progress() const { return ProgressBar->Value(); }

// Returning the current name repeats the wait on the next update: kFindFetch stays kFindFetch
// until Fetch gives true, then becomes kFind.
std::string UITemplateImporter::StepFetch(const char* then) {
    const auto& current = state_.CurrentState();
    return scan_.Fetch() ? std::string(then) : current;
}

// Each read asks for the next frame at once: the decoder works on it until the next engine
// frame, which reads it when it has arrived (else waits in the fetch state).
std::string UITemplateImporter::StepFind() {
    if (!scan_.Fetch()) return kFindFetch;
    const MINI::TPScan::EPhase phase = scan_.Read();
    ProgressBar->SetValueWithoutNotify(scan_.Progress());
    // Search means keep looking and Collect means a code was found; any other phase ends the
    // search without one.
    if (phase != MINI::TPScan::EPhase::Search && phase != MINI::TPScan::EPhase::Collect) {
        result_ = EResult::NoCode;
        return kNoCode;
    }
    // The result can be ignored, since StepFind and StepDecode both ask again before they read.
    scan_.Fetch();
    if (phase == MINI::TPScan::EPhase::Search) return kFind;
    Info->SetText(Extension::LocString("_decoding"));
    ProgressBar->SetValueWithoutNotify(0.0f);
    return kDecode;
}

std::string UITemplateImporter::StepDecode() {
    if (!scan_.Fetch()) return kDecodeFetch;
    const MINI::TPScan::EPhase phase = scan_.Read();
    ProgressBar->SetValueWithoutNotify(scan_.Progress());
    // Leaving Collect does not mean success: StepFinished decides that when it builds the tree.
    if (phase != MINI::TPScan::EPhase::Collect) return kFinished;
    scan_.Fetch();
    return kDecode;
}

std::string UITemplateImporter::StepFinished() {
    scan_.Close();
    MINI::TPReader::EResult status = MINI::TPReader::EResult::NoCode;
    std::string why;
    auto root = MINI::TemplateImporter::RootOf(scan_.Finish(), &why, &status);
    if (!root) {
        // Status starts as NoCode, so a failure that reports nothing more precise is shown as a
        // missing code.
        result_ = status == MINI::TPReader::EResult::NoCode ? EResult::NoCode : EResult::CodeCorrupt;
        return kNoCode;
    }
    result_ = EResult::Succeed;
    ProgressBar->SetValueWithoutNotify(1.0f);
    const std::string video = pickedPath_;
    if (mode_ == EMode::Import) {
        Project::FileManager::Main().ImportTemplate(root);
        Deactivate();
        return kNone;
    }
    // A project of its own (new GUID, append switch off), in its own folder.
    const std::string folder = MINI::TemplateImporter::SaveAsNew(root, video, &why);
    Deactivate();
    if (folder.empty()) {
        // A failed save asks the same question as a corrupt code. Deactivate has already hidden
        // the screen, so it is shown again for the kNoCode step, which hides it after asking.
        result_ = EResult::CodeCorrupt;
        Owner()->SetActive(true);
        return kNoCode;
    }
    // The project is read back from its folder instead of reusing root, because ReadProject also
    // migrates it and binds the layers to their media.
    auto saved = UITP::ReadProject(folder);
    if (saved && saved->GetMainMININode()) {
        Project::FileManager::Main().LoadProjectByDir(folder, Project::ELoadMode::CreateMini);
    } else if (saved) {
        UITP::Instance()->Activate(UITP::EMode::TemplateCode, saved, video, nullptr);
    }
    return kNone;
}

std::string UITemplateImporter::StepNoCode() {
    scan_.Close();
    const bool none = result_ == EResult::NoCode;
    // The answer may come after the screen is gone, so the callback holds a handle and checks it
    // instead of capturing this.
    Engine::Handle<UITemplateImporter> self(this);
    AppHooks::Get().Ask(true,
                        Extension::LocString(none ? "_template_decode_no_code_title"
                                                  : "_template_decode_code_corrupt_title"),
                        Extension::LocString(none ? "_template_decode_no_code" : "_template_decode_code_corrupt"),
                        Extension::LocString("_repick"), Extension::LocString("_cancel"), [self] {
                            if (UITemplateImporter* me = self.Get()) me->Repick();
                        });
    Owner()->SetActive(false);
    return kNone;
}

// mode_ still holds the value from the last Activate, so the new pick imports the same way as the
// first.
void UITemplateImporter::Repick() { PickAndImport(mode_); }

void UITemplateImporter::Deactivate() {
    state_.Reset(kNone);
    scan_.Close();
    Owner()->SetActive(false);
}

void UITemplateImporter::Update() { state_.Update(); }

} // namespace Quorvel::UI
