/*
 * Fills a scroll view with the export parameter rows of the open project and the warning boxes
 * that go with them. ResetParamItems does the main work: it empties the list through the UI pool,
 * reads the setting prop again and picks rows and warnings from its current values. Some of the
 * callbacks it leaves on parameters call it again, so one edit can replace the whole list, while
 * others only report to ProjectConfig. Rows and boxes are raw pointers to pooled objects, so they
 * have to be forgotten in the same pass that hands the objects back.
 */
#include "ui/export/UIExportParams.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/ConstParams.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIParamItemShapePath.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIWarningBox.h"


namespace Quorvel::UI {
namespace {

using Data::BaseParam;
using Data::DataProjectSetting;
using Data::EDataChange;

// Null both when no project is open and when its root has no such prop; ResetParamItems then
// leaves the list empty.
std::shared_ptr<DataProjectSetting> Settings() {
    const auto& root = OpenProject::Current().Root;
    return root ? root->GetProp<DataProjectSetting>() : nullptr;
}

// Reports a change to ProjectConfig without rebuilding the rows.
Data::ValueChangedCallback ConfigHook() {
    return Data::MakeValueChanged([](const std::string& key, EDataChange change) {
        ProjectConfig::Instance().OnProjectSettingChanged(key, static_cast<int>(change));
    });
}

// Gives -1 for a null or differently typed parameter, so a comparison with a real choice such as 3
// simply fails.
int EnumValue(const std::shared_ptr<BaseParam>& p) {
    auto* e = dynamic_cast<Data::ConstParam*>(p.get());
    return e ? static_cast<int>(e->Value) : -1;
}

std::string EnumText(const std::shared_ptr<BaseParam>& p) {
    auto* e = dynamic_cast<Data::PEnumConst*>(p.get());
    return e ? e->GetEnumStr() : "";
}

// A missing parameter counts as off, and any value other than zero as on. `s` itself must not be
// null.
bool SwitchOn(const std::shared_ptr<DataProjectSetting>& s, const std::string& key) {
    auto* p = dynamic_cast<Data::ConstParam*>(s->Get<BaseParam>(key).get());
    return p && p->Value != 0.0f;
}

} // namespace

// The component sits on the scroll view's own object, so switching Owner() on or off shows or
// hides the list together with its scroll view.
UIExportParams* UIExportParams::Create(Engine::SceneObject* parent) {
    Engine::UI::ScrollRect* scroll = Engine::UI::UiControls::CreateScrollView(parent, "ExportParams", true);
    Engine::UI::RectOf(scroll->Owner())->StretchToParent();
    scroll->horizontal = false;
    auto* group = scroll->content->Owner()->GetComponent<Engine::UI::VerticalLayoutGroup>();
    // Rows keep their own heights and are stretched only in width.
    group->childControlHeight = false;
    group->childForceExpandHeight = false;
    group->childControlWidth = group->childForceExpandWidth = true;
    group->spacing = 2;
    auto* list = scroll->Owner()->AddComponent<UIExportParams>();
    list->Group = group;
    list->ScrollRect = scroll;
    scroll->Owner()->SetActive(false);
    return list;
}

Engine::SceneObject* UIExportParams::Content() const { return ScrollRect ? ScrollRect->content->Owner() : nullptr; }

void UIExportParams::Activate() {
    Owner()->SetActive(true);
    ResetParamItems();
}

void UIExportParams::ActivateExportRetry() {
    Owner()->SetActive(true);
    // The earlier box goes first: a second call would otherwise overwrite the only pointer to it
    // and leave it standing in the list.
    if (retryWarning_) Engine::UI::UiPool::Destroy(retryWarning_->Owner());
    retryWarning_ = warning("_retry_export_warning");
}

void UIExportParams::RefreshText() {
    for (UIParamItem* row : uiParams_) row->RefreshText();
}

void UIExportParams::RefreshExportPath() {
    for (UIParamItem* row : uiParams_)
        if (auto* path = dynamic_cast<UIParamItemPath*>(row)) path->RefreshPath();
}

std::vector<std::string> UIExportParams::RowKeys() const {
    std::vector<std::string> keys;
    // The export-path row is created with a null parameter, so it is recognised by its type before
    // Param is read. A row without a parameter adds an empty key, which keeps the result in step
    // with uiParams_.
    for (UIParamItem* row : uiParams_)
        keys.push_back(dynamic_cast<UIParamItemPath*>(row) ? "_export_location" : row->Param ? row->Param->Name : "");
    return keys;
}

UIWarningBox* UIExportParams::warning(const std::string& key) {
    Engine::SceneObject* o = Engine::UI::UiPool::Get(UIWarningBox::Template, Content());
    auto* box = o ? o->GetComponent<UIWarningBox>() : nullptr;
    if (!box) return nullptr;
    // A box from the pool may still carry the scale of its last use or parent.
    Engine::UI::RectOf(o)->SetLocalScale(glm::vec2(1.0f));
    box->Activate(Extension::LocString(key), -1.0f, UIWarningBox::Type::Warning);
    return box;
}

void UIExportParams::releaseWarnings() {
    // The loop walks addresses of the member pointers, so that it can null the members themselves;
    // a box left in one would be destroyed twice.
    for (UIWarningBox** box :
         {&templateWarning_, &templateWarning2_, &opticalWarning_, &crashWarning_, &retryWarning_}) {
        if (*box) Engine::UI::UiPool::Destroy((*box)->Owner());
        *box = nullptr;
    }
}

// Null means that the project lacks the parameter or no row could be made. Callers use this to
// hook a parameter only when its row exists.
UIParamItem* UIExportParams::addRow(const std::shared_ptr<DataProjectSetting>& s, const std::string& key) {
    std::shared_ptr<BaseParam> param = s->Get<BaseParam>(key);
    if (!param) return nullptr;
    UIParamItem* row = UIPropItem::CreateParam(this, param, Content(), false);
    if (row) uiParams_.push_back(row);
    return row;
}

void UIExportParams::ResetParamItems() {
    auto s = Settings();
    // Rows go back to the pool with the content's children; a row the pool destroyed is gone.
    std::vector<UIParamItem*> old;
    old.swap(uiParams_);
    // The handles are taken while all rows are still alive. After the pool has run, Get() tells a
    // destroyed row (null) from one that was kept and needs OnPooled.
    std::vector<Engine::Handle<UIParamItem>> kept(old.begin(), old.end());
    releaseWarnings();
    if (Content()) Engine::UI::UiPool::DestroyAllChildren(Content());
    for (auto& row : kept)
        if (UIParamItem* r = row.Get()) r->OnPooled();
    // Comes after the clearing, so that closing a project still removes its rows and warnings.
    if (!s) return;
    CheckShowWarningBoxes();

    // The callbacks stay on the parameters and may outlive this list, hence a handle instead of
    // `this`.
    Engine::Handle<UIExportParams> self(this);
    auto rebuild = Data::MakeValueChanged([self](const std::string& key, EDataChange change) {
        ProjectConfig::Instance().OnProjectSettingChanged(key, static_cast<int>(change));
        // Other kinds of change reach ProjectConfig but leave the rows alone.
        if (change != EDataChange::Set) return;
        if (UIExportParams* list = self.Get()) list->ResetParamItems();
    });
    const auto config = ConfigHook();

    if (auto exportPreset = s->Get<BaseParam>("_export_resolution_preset")) {
        exportPreset->SetOnValueChanged(config);
        auto preset = s->Get<BaseParam>("_resolution_preset");
        // Choice 3 of the resolution preset, or no such preset at all, shows the plain resolution
        // row; with choice 1, for example, the export preset row appears instead.
        addRow(s, preset && EnumValue(preset) != 3 ? "_export_resolution_preset" : "_resolution");
    } else {
        addRow(s, "_resolution");
    }
    addRow(s, "_fps");
    if (addRow(s, "_export_quality_preset")) s->Get<BaseParam>("_export_quality_preset")->SetOnValueChanged(rebuild);
    // No row is added for this parameter here, yet a change to it still rebuilds the list.
    if (auto compression = s->Get<BaseParam>("_export_compression_preset")) compression->SetOnValueChanged(rebuild);
    const bool apple = Env::IsIphone() || Env::IsMac();
    // These rows depend on the quality and codec values, which is why both parameters carry the
    // rebuild callback. Without a quality parameter the text is empty and neither row appears.
    if (EnumText(s->Get<BaseParam>("_export_quality_preset")) == "_custom") {
        if (apple) addRow(s, "_export_video_bitrate");
        if (ProjectConfig::Instance().Codec() == 0) addRow(s, "_export_h264_profile");
    }
    if (apple)
        if (addRow(s, "_export_codec")) s->Get<BaseParam>("_export_codec")->SetOnValueChanged(rebuild);
    if (Env::IsPC())
        if (UIParamItem* path = UIPropItem::CreateExportPathParam(this, nullptr, Content(), false))
            uiParams_.push_back(path);
    addRow(s, "_audio_settings");
    if (auto res = s->Get<BaseParam>("_resolution")) res->SetOnValueChanged(config);
    addRow(s, "_export_template_settings");
    const std::string appendKey = "_export_template_settings/_export_append_template";
    if (auto append = s->Get<BaseParam>(appendKey)) append->SetOnValueChanged(rebuild);

    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    if (SwitchOn(s, appendKey)) {
        templateWarning2_ = warning("_template_warning2");
        // One side at or below 718 is enough: 1280 x 720 gets only the first box, 1280 x 716 gets
        // both.
        if (w <= 718 || h <= 718) templateWarning_ = warning("_template_warning");
    }
}

// Stores new boxes over the member pointers without releasing earlier ones, so releaseWarnings has
// to run first, as it does in ResetParamItems. It also resets the play position of each video it
// finds.
void UIExportParams::CheckShowWarningBoxes() {
    const auto& root = OpenProject::Current().Root;
    if (!root) return;
    std::vector<std::shared_ptr<Logic::NodeMediaVideo>> videos;
    root->GetAllVideoMedias(videos);
    for (const auto& v : videos)
        if (v && v->TimeInterp == Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow) {
            opticalWarning_ = warning("_optical_warning");
            break;
        }
    int sources4k = 0;
    for (const auto& v : videos) {
        if (!v) continue;
        // The next frame request seeks instead of decoding forward from the preview's place.
        v->lastPlayTime_ = Logic::NodeMediaVideo::kNoPlayTime;
        // Either side counts, so 3840 x 2160 and 2160 x 3840 both qualify. A video without its
        // asset is not counted.
        if (v->AssetVideo && (v->AssetVideo->Width > 3800 || v->AssetVideo->Height > 3800)) ++sources4k;
    }
    std::vector<std::shared_ptr<Logic::NodeMedia>> medias;
    root->GetAllMedias(medias);
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, true);
    // Needs a large output and heavy input together, off the PC: 1920 x 1080 with two such sources
    // or with twelve medias warns, while 1280 x 720 does not, whatever the sources.
    if ((w > 1280 || h > 1280) && !Env::IsPC() && (sources4k > 1 || medias.size() >= 12))
        crashWarning_ = warning("_crash_warning");
}

} // namespace Quorvel::UI
