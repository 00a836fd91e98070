/*
 * Builds the beat panel's widget tree and runs it from detection to generated keys. Detection goes
 * to the layer's audio asset, comes back through the main dispatcher, and fills the layer's
 * bookmarks with the peaks that are spaced far enough apart. Those bookmarks decide whether the
 * menu shows and are the beats a BeatEffectWriter turns into keys on the target layer. The pickers
 * and buttons store their choice in the panel and raise an edit event, while layout writes the
 * stored state back into the widgets. Parts are looked up by name, so findParts has to run before
 * any of them is used.
 */
#include "ui/tools/BeatToolEditor.h"

#include "ui/hooks/EditorEvents.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFind.h"
#include "media/QVAssetAudio.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include "project/ProjectHooks.h"
#include "ui/explorer/ExplorerData.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeLine.h"
#include "ui/tools/BeatEffectWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::RectOf;

namespace {

// The menu is five rows of kRowH, 5 x 40 = 200, which is BeatToolEditor::kMenuHeight. Changing the
// row height means changing that constant and the section heights in Build too.
constexpr float kPad = 16, kRowH = 40;

std::string Loc(const std::string& key) { return Extension::LocString(key); }

// Used on both sides of the picker path comparisons, which makes them case-insensitive. The lambda
// takes unsigned char because std::tolower is undefined for negative values, which the bytes of
// non-ASCII names can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Spans its parent's width (less the padding) at `y` below the top.
void Row(SceneObject* o, float y, float height) {
    auto* r = RectOf(o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    // With anchors stretched across the parent, the size delta is added to its width: a 300 wide
    // parent gives 300 - 32 = 268, centred with kPad free on each side.
    r->SetSizeDelta({-2 * kPad, height});
    r->SetAnchoredPosition({0, -y});
}

// A section of the panel: the full width, `height` high, `y` below its parent's top.
SceneObject* Section(SceneObject* parent, const char* name, float y, float height) {
    SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    auto* r = RectOf(o);
    r->SetAnchors({0, 1}, {1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({0, height});
    r->SetAnchoredPosition({0, -y});
    return o;
}

// A labelled slider row: "Title" on the left, the bar on the right.
void SliderRow(SceneObject* parent, const char* name, const char* key, float y) {
    // The child names "Title", "Slider" and "Fill" are fixed. findParts reaches the slider as
    // "<name>/Slider", so renaming the bar here breaks that lookup.
    SceneObject* row = Engine::UI::CreateUiObject(name, parent);
    Row(row, y, kRowH);
    auto* title = ShellWidgets::Text(row, "Title", Loc(key), 16.0f);
    RectOf(title->Owner())->SetAnchors({0, 0}, {0.4f, 1});
    RectOf(title->Owner())->SetSizeDelta({0, 0});
    Engine::UI::Image* back = ShellWidgets::Panel(row, "Slider", ShellColors::Bar());
    auto* br = RectOf(back->Owner());
    br->SetAnchors({0.4f, 0.5f}, {1, 0.5f});
    br->SetSizeDelta({0, 14});
    br->SetAnchoredPosition({0, 0});
    SceneObject* fill = Engine::UI::CreateUiObject("Fill", back->Owner());
    fill->AddComponent<Engine::UI::Image>()->color = ShellColors::Accent();
    RectOf(fill)->StretchToParent();
    back->Owner()->AddComponent<Engine::UI::Slider>()->fillRect = RectOf(fill);
}

// A button row whose label shows a choice ("Title: value"), left aligned.
void ChoiceRow(SceneObject* parent, const char* name, float y) {
    // Made without text or handler: layout writes the "Title: value" label and findParts binds the
    // click.
    auto* b = ShellWidgets::TextButton(parent, name, "", nullptr);
    Row(b->Owner(), y, kRowH - 6);
    if (auto* l = Engine::UI::FindComponent<Engine::UI::Label>(b->Owner(), "Label")) {
        l->alignment = Engine::UI::HAlign::Left;
        l->fontSize = 16.0f;
        RectOf(l->Owner())->StretchToParent({8, 0}, {-8, 0});
    }
}

// Takes the part of the parent's width between the fractions x0 and x1, at full height. The detect
// and clear buttons use 0 to 0.49 and 0.51 to 1, which leaves a gap of 2% between them.
void Span(SceneObject* o, float x0, float x1) {
    auto* r = RectOf(o);
    r->SetAnchors({x0, 0}, {x1, 1});
    r->SetSizeDelta({0, 0});
    r->SetAnchoredPosition({0, 0});
}

// The object names given here are the contract with findParts, which looks the parts up by path.
// The buttons get null handlers because their clicks are bound there as well.
void Build(SceneObject& root) {
    ShellWidgets::Panel(&root, "Bkg", ShellColors::Bkg());
    SceneObject* header = Engine::UI::CreateUiObject("Header", &root);
    header->AddComponent<Engine::UI::Image>()->color = ShellColors::Pane();
    header->AddComponent<Engine::UI::Button>();
    ShellWidgets::PlaceTopLeft(header, 0, 0, 0, BeatToolEditor::kHeaderHeight);
    // Stretched over the parent's top edge, so the header follows the panel's width.
    RectOf(header)->SetAnchors({0, 1}, {1, 1});
    auto* title = ShellWidgets::Text(header, "Title", Loc("_beat_tool"), 18.0f);
    // The title lies over the header's button; as a raycast target it would take the taps meant
    // for the button.
    title->raycastTarget = false;
    RectOf(title->Owner())->StretchToParent({kPad, 0}, {-60, 0});
    SceneObject* turn = Engine::UI::CreateUiObject("Turn", header);
    auto* tr = RectOf(turn);
    tr->SetAnchors({1, 0.5f}, {1, 0.5f});
    tr->SetPivot({0.5f, 0.5f});
    tr->SetSizeDelta({28, 28});
    // The pivot is the centre, so half of the 28 wide box is added to the padding: the centre sits
    // 30 from the header's right edge and the box ends 16 from it.
    tr->SetAnchoredPosition({-kPad - 14, 0});
    tr->SetLocalZRotation(-90.0f); // the right-pointing chevron, turned to point down
    // The icon sits in its own object under Turn, so layout can set its rotation to 0 or 180 while
    // Turn keeps the quarter turn. Open, the two add up to a chevron that points up.
    SceneObject* icon = Engine::UI::CreateUiObject("HeaderIcon", turn);
    auto* ir = RectOf(icon);
    ir->StretchToParent();
    ir->SetPivot({0.5f, 0.5f});
    auto* img = icon->AddComponent<Engine::UI::Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->SetIcon("SVG/expand");

    // 300 is the full stack below the header: detection 50, threshold slider 50 and menu 200.
    // GetHeight later resizes the anchor to suit the state.
    SceneObject* anchor = Section(&root, "Anchor", BeatToolEditor::kHeaderHeight, 300);
    SceneObject* detection = Section(anchor, "Detection", 0, 50);
    SceneObject* buttons = Engine::UI::CreateUiObject("Buttons", detection);
    Row(buttons, 6, kRowH);
    auto* detect = ShellWidgets::TextButton(buttons, "DetectBtn", Loc("_beat_detect"), nullptr);
    Span(detect->Owner(), 0, 0.49f);
    auto* clear = ShellWidgets::TextButton(buttons, "ClearBtn", Loc("_beat_clear"), nullptr);
    Span(clear->Owner(), 0.51f, 1);

    SceneObject* generation = Section(anchor, "Generation", 50, 250);
    SliderRow(Section(generation, "ThreshildSlider", 0, 50), "Threshold", "_beat_threshold", 5);
    SceneObject* menu = Section(generation, "BottomMenu", 50, BeatToolEditor::kMenuHeight);
    ChoiceRow(Section(menu, "TargetPicker", 0, kRowH), "TargetBtn", 0);
    ChoiceRow(menu, "EffectBtn", kRowH);
    SliderRow(menu, "Duration", "_beat_duration", 2 * kRowH);
    SliderRow(menu, "Amount", "_beat_amount", 3 * kRowH);
    auto* generate = ShellWidgets::TextButton(menu, "GenerateBtn", Loc("_beat_generate"), nullptr);
    // Starts at 4 x 40 + 2 = 162 and is 36 high, so it ends at 198, just inside the 200 of the
    // menu.
    Row(generate->Owner(), 4 * kRowH + 2, kRowH - 4);
    // The button's second colour: a band along its lower edge.
    SceneObject* edge = Engine::UI::CreateUiObject("Edge", generate->Owner());
    edge->AddComponent<Engine::UI::Image>()->raycastTarget = false;
    auto* er = RectOf(edge);
    er->SetAnchors({0, 0}, {1, 0});
    er->SetPivot({0.5f, 0});
    er->SetSizeDelta({0, 4});
    er->SetAnchoredPosition({0, 0});
    // Added last, when the children that findParts looks up are in place.
    root.AddComponent<BeatToolEditor>();
}

// The loading overlay over the screen while a detection runs.
void ShowLoading() {
    if (auto& show = Project::ProjectHooks::Get().ShowLoading) show();
}
void HideLoading() {
    if (auto& hide = Project::ProjectHooks::Get().HideLoading) hide(0.25f);
}

void ResetPanels() { EditorEvents::RaiseEdited(OpenProject::Current().Context, false); }

// Redraws one kind of mark on the time line: key frames after an effect was generated, bookmarks
// after the beats changed. Without a time bar or time line there is nothing to redraw.
void ResetTimeLineMarks(bool keys) {
    UITimeBar* bar = UITimeBar::Instance();
    if (!bar || !bar->TimeLine) return;
    if (keys) bar->TimeLine->ResetKeyFrames();
    else bar->TimeLine->ResetBookMarks();
}

// With no open context this counts as the normal screen.
bool InMINI() {
    const auto& ctx = OpenProject::Current().Context;
    return ctx && ctx->IsMINI();
}

} // namespace

const std::vector<std::string>& BeatToolEditor::EffectKeys() {
    // Each string serves twice: localised, it is the name shown in the picker and on the effect
    // button; raw, it is the effect handed to BeatEffectWriter. A renamed key therefore has to
    // change in both places.
    static const std::vector<std::string> keys{"_scale", "_jump",      "_random_pos", "_flash",        "_glow",
                                               "_ghost", "_rgb_shift", "_glitch",     "_velocity_sync"};
    return keys;
}

UIExplorer* BeatToolEditor::OpenPicker() const { return picker_.Open(); }

void BeatToolEditor::RegisterTemplate() { Engine::Templates::Register(kTemplatePath, Build); }

void BeatToolEditor::OnCreated() {
    UIpropEditor::OnCreated();
    findParts();
}

// Called from OnCreated, GetHeight and Activate, whichever comes first. The flag matters beyond
// saving lookups: a second run would add the slider listeners again. The paths must match the
// names in Build, and the container objects are used at once without a null check, so they have to
// exist.
void BeatToolEditor::findParts() {
    // A pooled panel may be activated before it ever awoke.
    if (partsFound_) return;
    partsFound_ = true;
    SceneObject* root = Owner();
    Header = root->FindChild("Header");
    HeaderIcon = RectOf(Header->FindChild("Turn/HeaderIcon"));
    Anchor = RectOf(root->FindChild("Anchor"));
    SceneObject* anchor = Anchor->Owner();
    Detection = anchor->FindChild("Detection");
    Generation = anchor->FindChild("Generation");
    ThreshildSlider = Generation->FindChild("ThreshildSlider");
    BottomMenu = Generation->FindChild("BottomMenu");
    TargetPicker = BottomMenu->FindChild("TargetPicker");
    TargetName = Engine::UI::FindComponent<Engine::UI::Label>(TargetPicker, "TargetBtn/Label");
    EffectName = Engine::UI::FindComponent<Engine::UI::Label>(BottomMenu, "EffectBtn/Label");
    ThresholdSlider = Engine::UI::FindComponent<Engine::UI::Slider>(ThreshildSlider, "Threshold/Slider");
    DurationSlider = Engine::UI::FindComponent<Engine::UI::Slider>(BottomMenu, "Duration/Slider");
    AmountSlider = Engine::UI::FindComponent<Engine::UI::Slider>(BottomMenu, "Amount/Slider");
    GenerateBtn = Engine::UI::FindComponent<Engine::UI::Image>(BottomMenu, "GenerateBtn");
    Engine::UI::BindButton(root, "Header", [this] { OnClickHeader(); });
    Engine::UI::BindButton(Detection, "Buttons/DetectBtn", [this] { OnClickBeatDetect(); });
    Engine::UI::BindButton(Detection, "Buttons/ClearBtn", [this] { OnClickClearBeats(); });
    Engine::UI::BindButton(TargetPicker, "TargetBtn", [this] { OnPickNode(); });
    Engine::UI::BindButton(BottomMenu, "EffectBtn", [this] { OnPickBeatEffect(); });
    Engine::UI::BindButton(BottomMenu, "GenerateBtn", [this] { OnGenerateBeatEffect(); });
    // Each slider writes straight into its public field, clamped to 0..1. The listener keeps a raw
    // pointer into this panel, which holds because the sliders are the panel's own children.
    auto bind = [](Engine::UI::Slider* slider, float* value) {
        if (slider) slider->onValueChanged.AddListener([value](float v) { *value = std::clamp(v, 0.0f, 1.0f); });
    };
    bind(ThresholdSlider, &Threshold);
    bind(DurationSlider, &Duration);
    bind(AmountSlider, &Amount);
}

// Null when the panel has no data yet or when the data's layer is not a Node, so callers check it.
Logic::Node* BeatToolEditor::Layer() const { return data_ ? dynamic_cast<Logic::Node*>(data_->Layer()) : nullptr; }

// Video and audio layers qualify. A null layer gives false, because dynamic_cast of null is null,
// and OnClickBeatDetect relies on that.
bool BeatToolEditor::CanDetect(const Logic::Node* layer) {
    return dynamic_cast<const Logic::NodeMediaVideo*>(layer) || dynamic_cast<const Logic::NodeMediaAudio*>(layer);
}

namespace {
// A layer whose bookmarks were not made yet counts as having no beats.
size_t BeatCount(const Logic::Node* layer) { return layer && layer->BookMarks ? layer->BookMarks->size() : 0; }
} // namespace

// Gives the panel's height in the row and the anchor's height together, so the two follow the same
// state. Expanded with the menu, the panel is 50 + 100 + 200 = 350 and the anchor 300. The menu's
// active flag is read here, so it has to be set before the heights are asked for.
BeatToolEditor::Heights BeatToolEditor::heights() const {
    if (InMINI()) return {kMINIHeight, kMINIHeight};
    if (!expanded_) return {kHeaderHeight, kHeaderHeight};
    const bool menu = BottomMenu && BottomMenu->ActiveSelf();
    return {menu ? kHeaderHeight + kDetectionHeight + kMenuHeight : kHeaderHeight + kDetectionHeight,
            menu ? 300.0f : 150.0f};
}

float BeatToolEditor::LayoutHeight() const { return heights().panel; }

float BeatToolEditor::GetHeight() {
    findParts();
    const float h = UIpropEditor::GetHeight();
    if (Anchor) Anchor->SetHeight(heights().anchor);
    return h;
}

// On the MINI screen a layer with fewer than two beats gets an empty panel while detection runs;
// the completion then calls layout to show the menu. A layer that cannot be detected stays empty.
// Otherwise the panel is laid out at once.
void BeatToolEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    findParts();
    Logic::Node* layer = Layer();
    if (InMINI() && BeatCount(layer) < 2) {
        Detection->SetActive(false);
        Generation->SetActive(false);
        Header->SetActive(false);
        if (CanDetect(layer)) {
            if (layer) layer->ClearBookMarks();
            startDetection(true);
        }
        GetHeight();
        return;
    }
    // layout hides this section when the panel is collapsed or MINI but does not show it again, so
    // it has to be switched on first.
    Detection->SetActive(true);
    layout();
}

// Brings the widgets in line with the panel's state. MINI keeps just the menu without the target
// choice and fixes the threshold at 0.5; a collapsed panel keeps just its header and returns
// early; an expanded one goes on to fill in labels, sliders and the generate button.
void BeatToolEditor::layout() {
    Logic::Node* layer = Layer();
    const bool mini = InMINI();
    if (mini) {
        ThreshildSlider->SetActive(false);
        TargetPicker->SetActive(false);
        Header->SetActive(false);
        target_.reset();
        Threshold = 0.5f;
        Generation->SetActive(true);
        Detection->SetActive(false);
    } else {
        Header->SetActive(true);
        if (!expanded_) {
            HeaderIcon->SetLocalZRotation(0.0f);
            Generation->SetActive(false);
            Detection->SetActive(false);
            GetHeight();
            return;
        }
        Generation->SetActive(true);
    }
    HeaderIcon->SetLocalZRotation(180.0f);
    picker_.Forget();
    const auto& root = OpenProject::Current().Root;
    // The panel shares ownership of its target, so the node outlives its removal from the project.
    // The link check catches that and falls back to the panel's own layer; a target still in the
    // project is kept.
    if ((!target_ || target_->UnLinkedFrom(root.get())) && layer) target_ = layer->shared_from_this();
    if (mini) target_ = layer ? layer->shared_from_this() : nullptr;
    if (effectName_.empty()) effectName_ = "_scale";
    if (TargetName)
        TargetName->SetText(Loc("_apply_to") + ": " +
                            (!target_                 ? Loc("_none")
                             : target_.get() == layer ? Loc("_self")
                                                      : target_->Name));
    if (EffectName) EffectName->SetText(Loc("_beat_effect") + ": " + Loc(effectName_));
    // Set without notification, so that showing the stored values does not run the listeners that
    // write them.
    if (DurationSlider) DurationSlider->SetValueWithoutNotify(Duration);
    if (AmountSlider) AmountSlider->SetValueWithoutNotify(Amount);
    if (ThresholdSlider) ThresholdSlider->SetValueWithoutNotify(Threshold);
    // Skipped on MINI, where it would hide the whole menu if the detection found fewer than two
    // beats. It must come before GetHeight, which measures by whether the menu is active.
    if (!mini) refreshGenerate();
    GetHeight();
    Engine::UI::Canvas::MarkDirty();
}

// Shows the menu from two beats on and colours the generate button. The button is greyed when an
// audio layer targets itself, a case BeatEffectWriter refuses.
void BeatToolEditor::refreshGenerate() {
    Logic::Node* layer = Layer();
    const size_t beats = BeatCount(layer);
    BottomMenu->SetActive(beats >= 2);
    const bool selfAudio = dynamic_cast<Logic::NodeMediaAudio*>(layer) && target_.get() == layer;
    generateActive_ = beats >= 2 && !selfAudio;
    auto& style = UIStyle::Instance();
    FillColor1 = style.PaletteColor(0);
    FillColor2 = style.PaletteColor(1);
    if (!GenerateBtn) return;
    GenerateBtn->color = generateActive_ ? FillColor1 : style.Bkg(2);
    if (auto* edge = Engine::UI::FindComponent<Engine::UI::Image>(GenerateBtn->Owner(), "Edge", false))
        edge->color = generateActive_ ? FillColor2 : style.Bkg(3);
}

// Only flips the flag. The panel is not laid out here; the edit event tells the interface that
// something changed.
void BeatToolEditor::OnClickHeader() {
    expanded_ = !expanded_;
    ResetPanels();
}

std::vector<float> BeatToolEditor::KeptBeats(const std::vector<Logic::SpectralFluxInfo>& spectra, float threshold) {
    // The gap runs from 0.1 s to 0.5 s. At threshold 0.5 it is 0.3 s, so peaks at 0, 0.2, 0.35,
    // 0.6 and 0.7 leave 0, 0.35 and 0.7: 0.2 is too close to 0, and 0.6 is just 0.25 after 0.35.
    const float gap = 0.1f + 0.4f * std::clamp(threshold, 0.0f, 1.0f);
    std::vector<float> kept;
    // One second before the start is more than the largest gap of 0.5, so a first peak at time 0
    // passes the test.
    float last = -1.0f;
    for (const auto& s : spectra)
        if (s.isPeak && s.time - last > gap) {
            kept.push_back(s.time);
            last = s.time;
        }
    return kept;
}

// Does nothing for a layer without an audio asset. The beats found are appended to the bookmarks,
// so callers clear the old ones first.
void BeatToolEditor::startDetection(bool mini) {
    auto* media = dynamic_cast<Logic::NodeMedia*>(Layer());
    if (!media || !media->AssetAudio) return;
    ShowLoading();
    // Copied so that moving the slider during the analysis does not change how its result is
    // filtered. The layer is held weakly and the panel through a handle, since either may be gone
    // when the result arrives.
    const float threshold = Threshold;
    std::weak_ptr<Logic::Node> layer = media->shared_from_this();
    Engine::Handle<BeatToolEditor> self(this);
    // The completion runs on the main thread; the worker only posts it.
    auto done = [layer, self, threshold, mini](std::vector<Logic::SpectralFluxInfo> spectra) {
        // Comes before the layer check, so the overlay also goes away when the layer was deleted
        // in the meantime.
        HideLoading();
        auto node = layer.lock();
        if (!node) return;
        if (!node->BookMarks) node->BookMarks.emplace();
        for (float t : KeptBeats(spectra, threshold))
            node->BookMarks->push_back(std::make_shared<Data::BookMark>(t, node.get()));
        if (mini) {
            // The panel may have been activated for another layer while the analysis ran; it is
            // laid out again only if it still shows this one.
            if (BeatToolEditor* e = self.Get(); e && e->Layer() == node.get()) e->layout();
            return;
        }
        ResetTimeLineMarks(false);
        ResetPanels();
    };
    media->AssetAudio->BeatDetect(threshold, [done](std::vector<Logic::SpectralFluxInfo> spectra) {
        // Runs on the worker and touches neither layer nor panel. The lambda is mutable so that
        // the spectra can be moved on instead of copied.
        auto run = [done, spectra = std::move(spectra)]() mutable { done(std::move(spectra)); };
        if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(std::move(run), 0);
    });
}

void BeatToolEditor::OnClickBeatDetect() {
    Logic::Node* layer = Layer();
    if (!CanDetect(layer)) return;
    layer->ClearBookMarks();
    startDetection(false);
}

void BeatToolEditor::OnClickClearBeats() {
    if (Logic::Node* layer = Layer()) layer->ClearBookMarks();
    ResetTimeLineMarks(false);
    ResetPanels();
}

// The picker answers with a path, which goes to the given member function. The handle drops the
// answer if the panel no longer exists.
void BeatToolEditor::showPicker(std::shared_ptr<ExplorerData> page,
                                void (BeatToolEditor::*handler)(const std::string&)) {
    Engine::Handle<BeatToolEditor> self(this);
    picker_.Show(Owner(), std::move(page), [self, handler](const std::string& path) {
        if (BeatToolEditor* e = self.Get()) (e->*handler)(path);
    });
}

std::string BeatToolEditor::closePicker() { return picker_.Close(); }

void BeatToolEditor::OnPickNode() {
    Logic::Node* layer = Layer();
    const auto& root = OpenProject::Current().Root;
    if (!layer || !root || picker_.IsOpen()) return;
    // Kept until the choice is made, because the picker returns just a path and
    // OnClickTargetOption has to find the node again by name.
    children_.clear();
    root->GetAllChildren(children_);
    auto page = std::make_shared<ExplorerData>();
    page->Name = Loc("_apply_to");
    auto leaf = [&page](const std::string& name, const std::shared_ptr<Engine::RenderTexture>& picture) {
        auto l = std::make_shared<ExplorerData>();
        l->Name = name;
        if (picture) l->Extra = picture;
        page->Subs.push_back(std::move(l));
    };
    leaf(Loc("_self"), layer->UIRT);
    // Listed in reverse of the order GetAllChildren gives. The panel's own layer is left out, as
    // it already stands first as "self".
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if (it->get() != layer) leaf((*it)->Name, (*it)->UIRT);
    showPicker(page, &BeatToolEditor::OnClickTargetOption);
}

// A choice arrives as "title/name", so the same path is rebuilt for each candidate and compared in
// lower case. "Self" is tested first and wins over a layer of that name. Among equally named
// layers the last in children_ is taken, which is the one the picker lists first. Without a match
// the target stays as it was.
void BeatToolEditor::OnClickTargetOption(const std::string& path) {
    const std::string title = closePicker();
    const std::string wanted = Lower(path);
    Logic::Node* layer = Layer();
    if (layer && wanted == Lower(title + "/" + Loc("_self"))) {
        target_ = layer->shared_from_this();
    } else {
        for (const auto& n : children_)
            if (n && n.get() != layer && Lower(title + "/" + n->Name) == wanted) target_ = n;
    }
    children_.clear();
    ResetPanels();
}

void BeatToolEditor::OnPickBeatEffect() {
    if (picker_.IsOpen()) return;
    auto page = std::make_shared<ExplorerData>();
    page->Name = Loc("_beat_effect");
    for (const std::string& key : EffectKeys()) {
        auto l = std::make_shared<ExplorerData>();
        l->Name = Loc(key);
        page->Subs.push_back(std::move(l));
    }
    showPicker(page, &BeatToolEditor::OnClickBeatEffect);
}

// Finds the key whose localised name was picked, so the stored value does not depend on the
// language. An unknown path leaves the effect unchanged.
void BeatToolEditor::OnClickBeatEffect(const std::string& path) {
    const std::string title = closePicker();
    const std::string wanted = Lower(path);
    for (const std::string& key : EffectKeys())
        if (wanted == Lower(title + "/" + Loc(key))) {
            effectName_ = key;
            break;
        }
    ResetPanels();
}

void BeatToolEditor::OnGenerateBeatEffect() {
    Logic::Node* layer = Layer();
    if (!layer || !target_) return;
    BeatEffectWriter writer(*layer, *target_, effectName_.empty() ? "_scale" : effectName_, Duration, Amount);
    // Whether anything can be generated is decided by the writer, not by generateActive_. When it
    // refuses, nothing was written and no refresh is needed.
    if (!writer.Write()) return;
    ResetPanels();
    ResetTimeLineMarks(true);
    // Frames cached before the new keys would still show the picture without the effect.
    Logic::Playback::ClearFrameCache();
}

} // namespace Quorvel::UI
