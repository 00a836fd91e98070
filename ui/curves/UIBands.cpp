/*
 * Shows spectrum levels as a strip of bars and lets the user pick a bar as a parameter's band
 * channel. The two Activate overloads choose the mode: with a parameter the bars can be selected,
 * with a layer they only display, and each overload clears the other's pointer. Levels travel
 * through showBands into UIBand::SetScale, while clicks and drags travel through IndexAt into
 * SelectIndex, which writes the channel. The bars are rebuilt on each activation.
 */
#include "ui/curves/UIBands.h"

#include "model/ProjectConfig.h"
#include "core/AppServices.h"
#include "core/Extension.h"
#include "engine/base/Numbers.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "media/audio/AudioSampler.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/PBool.h"
#include "model/params/PFloat.h"
#include "model/params/ParamServices.h"
#include "ui/curves/CurveTime.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/kit/UIStyle.h"
#include "ui/props/ParamEdit.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
// The band channel setting as the edit transactions take it.
std::shared_ptr<Data::BaseParam> ChannelOf(const Data::AnimParam& param) {
    // BandChannel gives a raw pointer but an edit takes a shared one, so the owner is searched for
    // among the nested parameters. The result is null when the channel is not among them.
    for (const auto& n : param.NestedParams)
        if (n.get() == param.BandChannel()) return n;
    return nullptr;
}
} // namespace

void UIBand::SetScale(float p) {
    Scale = std::clamp(p, 0.0f, 1.0f);
    Engine::UI::RectTransform* r = RectOf(Fill->Owner());
    // The height is set through the anchors, so a scale of 0.4 fills the lower 40 percent whatever
    // the strip's size. The offsets below leave one unit free on each side.
    r->SetAnchors({0.0f, 0.0f}, {1.0f, Scale});
    r->SetOffsetMin({1.0f, 0.0f});
    r->SetOffsetMax({-1.0f, 0.0f});
}

void UIBand::Select(bool flag) {
    // The frame's active state is itself the selection flag, which Selected reads back.
    Frame->Owner()->SetActive(flag);
    Fill->color = flag ? glm::vec4(1.0f) : UIStyle::Instance().PaletteColor(2);
}

bool UIBand::Selected() const { return Frame->Owner()->ActiveSelf(); }

void UIBands::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIBands* UIBands::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject("Bands", parent);
    o->AddComponent<Image>()->color = UIStyle::Instance().DarkColor();
    auto* b = o->AddComponent<UIBands>();
    b->NoAudio = CurveWidgets::Text(o, "NoAudio", Extension::LocString("_no_audio"), CurveWidgets::ButtonText,
                                    UIStyle::Instance().Front(1));
    RectOf(b->NoAudio->Owner())->StretchToParent();
    b->NoAudio->alignment = Engine::UI::HAlign::Center;
    b->NoAudio->Owner()->SetActive(false);
    return b;
}

void UIBands::reset(int nBand) {
    // The old bars' objects are destroyed before the list is cleared, so no pointer to them
    // remains.
    for (UIBand* bar : Bars) Engine::SceneObject::Destroy(bar->Owner());
    Bars.clear();
    for (int i = 0; i < nBand; ++i) {
        Engine::SceneObject* o = Engine::UI::CreateUiObject("Band_" + std::to_string(i), Owner());
        Engine::UI::RectTransform* r = RectOf(o);
        // Each bar takes an equal share of the width: bar 2 of 8 spans 0.25 to 0.375. The cast
        // keeps the division from truncating to zero.
        r->SetAnchors({static_cast<float>(i) / nBand, 0.0f}, {static_cast<float>(i + 1) / nBand, 1.0f});
        r->SetOffsetMin({0.0f, 4.0f});
        r->SetOffsetMax({0.0f, -4.0f});
        auto* bar = o->AddComponent<UIBand>();
        Engine::SceneObject* fill = Engine::UI::CreateUiObject("Fill", o);
        bar->Fill = fill->AddComponent<Image>();
        bar->Fill->raycastTarget = false;
        Engine::SceneObject* frame = Engine::UI::CreateUiObject("Frame", o);
        ShellWidgets::Place(frame, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 3.0f});
        bar->Frame = frame->AddComponent<Image>();
        bar->Frame->color = UIStyle::Instance().PaletteColor(0);
        bar->Frame->raycastTarget = false;
        bar->SetScale(0.0f);
        bar->Select(false);
        Bars.push_back(bar);
    }
    // The new bars were added after the label, so it is moved to the end again to be drawn over
    // them.
    NoAudio->Rect()->SetAsLastSibling();
}

void UIBands::Activate(const std::shared_ptr<Data::AnimParam>& param, int nBand) {
    Owner()->SetActive(true);
    // The bars must exist before Refresh has levels to put into them.
    reset(nBand);
    param_ = param;
    node_.reset();
    Refresh();
    RefreshIndex();
}

void UIBands::Activate(const std::shared_ptr<Logic::Node>& node, int nBand) {
    Owner()->SetActive(true);
    reset(nBand);
    param_.reset();
    node_ = node;
    RefreshTool();
    for (UIBand* bar : Bars) {
        // Replaces the palette colour that Select(false) gave the fills during reset, as nothing
        // can be selected in this mode.
        bar->Fill->color = {1.0f, 1.0f, 1.0f, 0.8f};
        bar->Frame->Owner()->SetActive(false);
    }
}

int UIBands::FrameOf(const Logic::Node* node) {
    if (!node) return 0;
    const float world = node->ToWorldTime(node->GetCurTime(), true);
    // Rounding, not truncating, keeps a time that falls just short of a frame on that frame: 2
    // seconds at 30 frames per second is frame 60 even if the product is 59.9999.
    return Engine::RoundToInt<int>(world * ProjectConfig::Instance().FPS());
}

void UIBands::Refresh() {
    if (!param_) return;
    Data::PFloat* decrease = param_->BandDecrease();
    Data::PFloat* acc = param_->BandDecreaseAcc();
    Data::PFloat* range = param_->BandRange();
    // The spectrum service may not be installed; the result is then empty and the bars keep their
    // last heights. A setting the parameter lacks is replaced by its constant below.
    const auto& get = Data::ParamServices::Get().GetSpectrumData;
    const auto spectrum = get ? get(*param_, FrameOf(CurveTime::AsNode(param_->Node())),
                                    decrease ? decrease->Eval() : 0.025f, acc ? acc->Eval() : 1.1f,
                                    range ? range->Eval() : 1.0f, "audioTool")
                              : std::nullopt;
    if (spectrum) {
        // The buffered levels are shown only when the smoothing setting exists and is on.
        Data::PBool* smooth = param_->BandSmoothEnabled();
        showBands(smooth && smooth->Boolean() ? spectrum->bandBuffer : spectrum->bands);
    }
    // Runs even without a spectrum, so the marked bar still follows the channel's value.
    RefreshIndex();
}

void UIBands::RefreshTool() {
    if (!node_) return;
    auto& app = AppServices::Get();
    Logic::AudioSampler* sampler = app.AudioSampler ? app.AudioSampler() : nullptr;
    if (!sampler) return;
    // The layer's frame of the mixed audio, with the strip's own fall-off (no parameter to keep it).
    const auto spectrum = sampler->GetSpectrumData(nullptr, FrameOf(node_.get()), 0.02f, 1.2f, 1.0f, "audioTool");
    if (spectrum) showBands(std::vector<float>(spectrum->bandBuffer.begin(), spectrum->bandBuffer.end()));
}

void UIBands::showBands(const std::vector<float>& values) {
    bool loud = false;
    // Stops at the shorter of the two lists; bars without a value keep their height.
    for (size_t i = 0; i < values.size() && i < Bars.size(); ++i) {
        Bars[i]->SetScale(values[i]);
        // A single level above 0.01 is enough to hide the no-audio label, and an empty list shows
        // it.
        loud = loud || values[i] > 0.01f;
    }
    NoAudio->Owner()->SetActive(!loud);
}

void UIBands::RefreshIndex() {
    for (UIBand* bar : Bars) bar->Select(false);
    const Data::PFloat* channel = param_ ? param_->BandChannel() : nullptr;
    if (!channel) return;
    // Undoes the 0.1 that SelectIndex adds: a stored 3.1 marks bar 3. A value outside the strip
    // marks none.
    const int i = Engine::FloorToInt(channel->Value);
    if (i >= 0 && i < static_cast<int>(Bars.size())) Bars[static_cast<size_t>(i)]->Select(true);
}

int UIBands::IndexAt(float x) {
    // The left edge and width used below must match the current layout.
    RefreshCorners();
    const float w = std::max(Size().x, 1.0f);
    // If BandCount is 8 and the strip 400 wide, a point 130 from the left gives 2.6 and so bar 2.
    // Points past either end are held at the first or last bar.
    return std::clamp(Engine::FloorToInt((x - BL().x) / w * BandCount), 0, BandCount - 1);
}

void UIBands::SelectIndex(int index, bool dragging) {
    for (UIBand* bar : Bars) bar->Select(false);
    if (index >= 0 && index < static_cast<int>(Bars.size())) Bars[static_cast<size_t>(index)]->Select(true);
    // Remembered even when there is no channel, so the handlers can tell whether the pointer has
    // reached another bar.
    curIndex_ = index;
    Data::PFloat* channel = param_ ? param_->BandChannel() : nullptr;
    if (!channel) return;
    // The extra 0.1 keeps the value clear of the whole number, so a small rounding error cannot
    // floor it to the bar before.
    auto write = [channel, index] { channel->Set(static_cast<float>(index) + 0.1f, true); };
    if (dragging) {
        // A drag adds a step to the edit opened in OnBeginDrag, whereas a click is applied as an
        // edit of its own.
        edit_.Step(write);
    } else if (auto owner = ChannelOf(*param_)) {
        ParamEdit::Apply(owner, write);
    }
}

void UIBands::OnPointerClick(Engine::UI::PointerEventData& e) {
    // The click that may follow a drag is ignored, since the drag has already written its choice.
    if (!param_ || dragging_ || e.dragging) return;
    const int index = IndexAt(e.position.x);
    if (index != curIndex_) SelectIndex(index, false);
}

void UIBands::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (!param_) return;
    if (auto channel = ChannelOf(*param_)) {
        // Set only when an edit really opens, so OnEndDrag does not close one that never began.
        dragging_ = true;
        UIParamEditor::BeginGesture();
        edit_.Begin(channel);
    }
}

void UIBands::OnDrag(Engine::UI::PointerEventData& e) {
    if (!param_) return;
    const int index = IndexAt(e.position.x);
    // Moving within one bar writes nothing; only entering another does.
    if (index != curIndex_) SelectIndex(index, true);
}

void UIBands::OnEndDrag(Engine::UI::PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    // The edit closes before the gesture that surrounds it, the reverse of the opening order.
    edit_.End();
    UIParamEditor::EndGesture();
}

} // namespace Quorvel::UI
