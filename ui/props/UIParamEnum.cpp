/*
 * Lets the user pick one of a parameter's options in an explorer and stores the pick as an index.
 * OnClick builds the page from GetEnums, or from the option tree when the parameter has an extra
 * asset; the explorer reports a path, which OnClickOption turns back into an index by searching
 * the same options, and store writes it. Font import joins that path at store, once the copied
 * file has an index in the tree. Since the index is the link between list, layers and value, the
 * order of options must be the same wherever they are built.
 */
#include "ui/props/UIParamEnum.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/textmesh/FontFace.h"
#include "media/QVUI.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/ConstParams.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "model/params/ParamServices.h"
#include "ui/props/PropKinds.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/PropDialog.h"
#include "ui/props/ExportScreenHooks.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::UI {

using namespace Data;
namespace fs = std::filesystem;

namespace {

// An option may carry extra text after a bar: "Soft|x" gives "Soft". Without a bar, find returns
// npos and substr keeps the whole string.
std::string Head(const std::string& option) { return option.substr(0, option.find('|')); }

// The casts matter because tolower is undefined for negative char values, which bytes of non-ASCII
// names can be. The comparison goes byte by byte, so only strings of equal length can match.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}


// Chooses the popup layer by editor state: the property container when there is no context, in the
// property state, or in a landscape export; otherwise the node container. If that one is missing,
// the shown export list and then the property panel stand in. Null means there is nowhere to open.
Engine::SceneObject* PickerContainer() {
    const auto& context = OpenProject::Current().Context;
    const PanelFrame& frame = PanelFrame::Get();
    const bool prop = !context || context->UIState() == EUIState::Prop ||
                      (context->UIState() == EUIState::Export && frame.Root.Get() && PanelFrame::Landscape());
    Engine::UI::RectTransform* r = (prop ? frame.PopupContainerProp : frame.PopupContainerNode).Get();
    if (r) return r->Owner();
    // The export settings' choices open over the list that shows them.
    if (Engine::SceneObject* list = ExportScreenHooks::Get().ShownList()) return list;
    if (UIPropContainer* panel = UIPropContainer::Instance()) return panel->Owner();
    return nullptr;
}

} // namespace

void UIParamEnum::Activate(UIParamItem* owner, std::shared_ptr<BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    if (Text) Text->Owner()->SetActive(true);
    // Forgets an explorer opened for the earlier binding without closing it, so that OnClick's
    // guard does not block the newly bound parameter.
    curExp_ = nullptr;
    RefreshText();
}

void UIParamEnum::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (!e.dragging) OnClick();
}

// Entry i here belongs to option i of GetEnums, which takes the names from this list, and OnClick
// pairs thumbnails by the same index. Any change of order or filtering must therefore happen here
// and not in one of the callers.
std::vector<Logic::Node*> UIParamEnum::listedLayers() {
    auto* e = dynamic_cast<PEnum*>(param_.get());
    std::vector<Logic::Node*> layers;
    if (!e) return layers;
    Logic::Node* node = e->Layer();
    if (e->IsTexturePicker) {
        layers.push_back(node); // "_Self", then the siblings below, nearest first
        if (node && node->Parent && node->Parent->ChildList) {
            const auto& children = *node->Parent->ChildList;
            const auto self = std::find_if(children.begin(), children.end(),
                                           [node](const auto& c) { return c.get() == node; });
            // A reverse iterator made from self points at the element before it, so the layer is
            // not listed twice. With children A, B, C, D and C as self, the list is C, B, A.
            for (auto it = std::make_reverse_iterator(self); it != children.rend(); ++it) layers.push_back(it->get());
        }
    } else if (e->IsPathPicker) {
        layers.push_back(nullptr); // "_none"
        for (Logic::NodeBase* n : ParamServices::Get().Tree.PathCandidates(*e))
            if (auto* layer = dynamic_cast<Logic::Node*>(n)) layers.push_back(layer);
    }
    return layers;
}

std::vector<std::string> UIParamEnum::GetEnums() {
    if (auto* c = dynamic_cast<PEnumConst*>(param_.get())) return c->Enums;
    auto* e = dynamic_cast<PEnum*>(param_.get());
    if (!e) return {};
    if (!e->IsTexturePicker && !e->IsPathPicker) return e->Enums.value_or(std::vector<std::string>{});
    std::vector<std::string> list;
    Logic::Node* self = e->Layer();
    const auto layers = listedLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (i == 0) {
            list.push_back(Extension::LocString(e->IsTexturePicker ? "_Self" : "_none"));
        } else if (e->IsPathPicker) {
            list.push_back(layers[i] == self ? Extension::LocString("_Self") : layers[i]->Name);
        } else {
            std::string name = layers[i]->Name;
            // OnClickOption recognises a pick by its name, so a name already in the list gets an
            // underscore: two layers called Sky show as Sky and Sky_.
            if (std::find(list.begin(), list.end(), name) != list.end()) name += "_";
            list.push_back(name);
        }
    }
    // Building a layer list also updates the parameter's upper bound to the last index: three
    // entries give a Max of 2. The list holds at least its first entry, so Max does not drop below
    // 0.
    e->Max = static_cast<float>(list.size()) - 1;
    return list;
}

std::shared_ptr<ExplorerData> UIParamEnum::optionTree() {
    if (!param_ || !param_->ExtraAsset) return nullptr;
    return ExplorerData::OptionTree(*param_->ExtraAsset);
}

void UIParamEnum::OnClick() {
    // A non-null explorer means the list is already open, so further taps are ignored until
    // OnClickOption or Activate clears the pointer.
    if (curExp_ || !param_) return;
    Engine::SceneObject* container = PickerContainer();
    if (!container) return;
    curExp_ = UIExplorer::Load(container);
    // The callback can outlive this control, so it holds a handle and looks the control up at each
    // report instead of capturing this.
    Engine::Handle<UIParamEnum> self(this);
    auto handler = [self](const std::string& path) {
        if (UIParamEnum* c = self.Get()) c->OnClickOption(path);
    };
    if (param_->ExtraAsset) {
        auto tree = optionTree();
        if (!tree) {
            curExp_->Destroy();
            // The pointer must be cleared along with the explorer; left set, it would make the
            // guard at the top turn away every later tap.
            curExp_ = nullptr;
            return;
        }
        curExp_->Activate(tree, handler);
        return;
    }
    auto page = std::make_shared<ExplorerData>();
    page->Name = param_->Name;
    for (const std::string& option : GetEnums()) {
        auto entry = std::make_shared<ExplorerData>();
        entry->Name = Head(option);
        const size_t bar = option.find('|');
        if (bar != std::string::npos) entry->ExtraParam = option.substr(bar + 1);
        page->Subs.push_back(entry);
    }
    if (auto* e = dynamic_cast<PEnum*>(param_.get())) {
        if (e->IsTexturePicker) page->WarningBox = Extension::LocString("_texture_picker_tip");
        else if (e->IsPathPicker && (IsKind(e->Prop, "DataText") || IsKind(e->Prop, "DataTextPathWarp")))
            page->WarningBox = Extension::LocString("_path_picker_tip");
        // A listed layer shows its thumbnail.
        const auto layers = listedLayers();
        // Plain choices have no listed layers, so the loop ends at once for them; the null "_none"
        // entry of a path picker is skipped.
        for (size_t i = 0; i < layers.size() && i < page->Subs.size(); ++i)
            if (layers[i] && layers[i]->UIRT) page->Subs[i]->Extra = layers[i]->UIRT;
    }
    // The option in force is the one the list marks.
    auto* choice = dynamic_cast<PEnum*>(param_.get());
    page->SelectedSubIndex = TruncToInt(choice ? choice->Eval() : param_->Value);
    page->AssignParentRecursive();
    curExp_->Activate(page, handler);
}

void UIParamEnum::OnClickOption(const std::string& path) {
    curExp_ = nullptr; // the explorer closes itself on every report
    if (path.find("_Destroy") != std::string::npos || !param_) return;
    // Starting from the current value means that a path matching no plain option stores the same
    // choice again.
    int index = TruncToInt(param_->Value);
    if (path.find("_import_font") != std::string::npos) {
        importFonts();
        return;
    }
    if (!param_->ExtraAsset) {
        const auto options = GetEnums();
        // The page is named after the parameter, so reported paths start with that name: option
        // "Add|x" of parameter "Blend" matches "blend/add". If several options match, the last one
        // wins.
        for (size_t i = 0; i < options.size(); ++i)
            if (EqualNoCase(param_->Name + "/" + Head(options[i]), path)) index = static_cast<int>(i);
    } else {
        auto* e = dynamic_cast<PEnum*>(param_.get());
        if (!e) return;
        // The index is one of the tree just shown: the choice reads the same tree (fonts may have
        // been imported or deleted since it last did).
        e->ReloadExtra();
        index = 0;
        if (auto tree = optionTree()) {
            const auto leaves = tree->GetAllLeaves();
            for (size_t i = 0; i < leaves.size(); ++i)
                if (leaves[i]->Path() == path) index = static_cast<int>(i);
        }
    }
    store(index);
    // The picked option in words: a choice's options are text keys, an asset's leaf is its name.
    if (Text) Text->SetText(Extension::LocString(Extension::LeafString(path.substr(path.rfind('/') + 1))));
}

// Shared end of a normal pick and a font import. The picked ID is set before the value, and the
// edit keeps its own reference to the parameter.
void UIParamEnum::store(int index) {
    if (dynamic_cast<AnimParam*>(param_.get())) {
        if (Logic::Node* node = param_->Layer()) node->ResetTimeData(-1);
        ExpandRowWhenKeyed();
    }
    if (auto* e = dynamic_cast<PEnum*>(param_.get())) e->SetPickedID(index);
    const auto param = param_;
    ParamEdit::Apply(param, [param, index] { param->Set(static_cast<float>(index), true); });
    const auto& context = OpenProject::Current().Context;
    // The value is already stored at this point; during an export only the edited event and the
    // row highlight are left out.
    if (context && (context->IsBatchExporting() || context->UIState() == EUIState::Export)) return;
    EditorEvents::RaiseEdited(context, false);
    auto flash = [param] {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->HighlightParams({param});
    };
    if (auto* d = Dispatcher::Main()) d->Enqueue(flash, 0);
    else flash();
}

// Only the file name of the source is used, not its folder. If Sans.ttf is taken, Sans_0.ttf is
// tried next, then Sans_1.ttf. The error code keeps exists from throwing.
std::string UIParamEnum::FreeFontName(const std::string& folder, const std::string& file) {
    const fs::path name = fs::path(file).filename();
    std::error_code ec;
    if (!fs::exists(fs::path(folder) / name, ec)) return (fs::path(folder) / name).string();
    for (int i = 0; i < 1000; ++i) {
        const fs::path candidate = fs::path(folder) /
                                   (name.stem().string() + "_" + std::to_string(i) + name.extension().string());
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return "";
}

bool UIParamEnum::IsFontValid(const std::string& path) { return Engine::FontFace::Load(path) != nullptr; }

// Several files can be imported at once: each one that loads as a font is copied, the others are
// skipped, and only the last copy becomes the choice. The invalid font notice for the files
// appears when none was copied.
void UIParamEnum::importFonts() {
    Engine::Handle<UIParamEnum> self(this);
    Native::QVUI::PickFontFile([self](const std::vector<std::string>& paths) {
        UIParamEnum* c = self.Get();
        if (!c || paths.empty()) return;
        std::string last;
        try {
            for (const std::string& p : paths) {
                if (!IsFontValid(p)) continue;
                fs::create_directories(Env::CustomFontDir());
                const std::string target = FreeFontName(Env::CustomFontDir(), p);
                if (target.empty()) continue;
                fs::copy_file(p, target);
                last = target;
            }
        } catch (const std::exception& ex) {
            Engine::Log::Warning(std::string("load font failed:") + ex.what());
            // Fonts copied before the exception stay in the folder, but the parameter keeps its
            // old choice.
            return;
        }
        if (last.empty()) {
            PropDialog::Notice("_invalid_font_file_title", "_invalid_font_file");
            return;
        }
        // Custom font leaves are named by their whole path.
        const auto tree = c->optionTree();
        const int index = tree ? tree->GetFontIndex(last) : -1;
        if (index < 0) {
            std::error_code ec;
            // A copy that the option tree does not list could not be chosen, so it is deleted
            // again; remove takes an error code so that a failed deletion does not throw inside
            // the callback.
            fs::remove(last, ec);
            PropDialog::Notice("_invalid_font_file_title", "_invalid_font_file");
            return;
        }
        // The choice's own options take the new font in, or the index would be clamped short of it.
        if (auto* e = dynamic_cast<PEnum*>(c->param_.get())) e->ReloadExtra();
        c->store(index);
    });
}

// The sources are tried in order: the picked font's file name, the leaf at the stored index, the
// picked node's name, then the plain option. The first two apply only to a choice with an extra
// asset.
void UIParamEnum::RefreshText() {
    if (!Text || !param_) return;
    auto* e = dynamic_cast<PEnum*>(param_.get());
    if (param_->ExtraAsset && e) {
        if (!e->PickedFont.empty()) {
            // The font's own name: its folder in the list ("Chinese") is named in words there.
            Text->SetText(fs::path(e->PickedFont).filename().string());
            return;
        }
        std::string shown = "Missing";
        if (auto tree = optionTree()) {
            const auto leaves = tree->GetAllLeaves();
            const int i = TruncToInt(e->Value);
            // An index outside the tree, or one that lands on the import entry, which is an action
            // and no font, leaves the text at "Missing".
            if (i >= 0 && i < static_cast<int>(leaves.size()) &&
                leaves[static_cast<size_t>(i)]->Name != "_import_font") {
                shown = Extension::LocString(leaves[static_cast<size_t>(i)]->Name);
                if (Engine::FontFace::IsFontFileName(shown)) shown = fs::path(shown).filename().string();
            }
        }
        Text->SetText(shown);
        return;
    }
    if (e && e->IsPathPicker) {
        Logic::NodeBase* picked = e->GetPickedNode();
        auto* node = dynamic_cast<Logic::Node*>(picked);
        Text->SetText(node ? node->Name : Extension::LocString("_none"));
        return;
    }
    const float v = e ? e->Eval() : param_->Value;
    const auto options = GetEnums();
    const int i = TruncToInt(v);
    // The index is checked before use, as the value need not fit the current options: with three
    // options, 3 or -1 shows "_none".
    Text->SetText(i >= 0 && i < static_cast<int>(options.size())
                      ? Extension::LocString(Head(options[static_cast<size_t>(i)]))
                      : Extension::LocString("_none"));
}

} // namespace Quorvel::UI
