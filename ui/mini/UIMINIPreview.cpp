/*
 * Draws a strip of thumbnails for one layer, turns taps and drags on it into seeks, and turns
 * drags of its two handles into trims. Activate keeps the node and a copy of its time line, and
 * that copy stays the scale against which later trims are measured and drawn. Filling the strip is
 * left to Update, which acts once the strip has a width and again when the width changes, and
 * which hands over video frames when the decoder has finished. Pointer positions are in screen
 * pixels while placement uses canvas units, so the bar width exists in both.
 */
#include "ui/mini/UIMINIPreview.h"
#include "model/OpenProject.h"

#include "core/Util.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "mini/MINITrim.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
// The part of a handle's width that counts as its bar: 24 * 0.82 = 19.68 canvas units, which is
// also the inset of the strip at both sides.
constexpr float kBarShare = 0.82f;

bool IsAV(const Logic::Node* n) {
    return dynamic_cast<const Logic::NodeMediaVideo*>(n) || dynamic_cast<const Logic::NodeMediaAudio*>(n);
}
} // namespace

// ----------------------------------------------------------------------------------- handle

void UIMINIPreviewTrim::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UIMINIPreviewTrim::OnDrag(PointerEventData& e) {
    if (!Preview) return;
    if (Type == EType::Right) Preview->TrimRight(e.position);
    else Preview->TrimLeft(e.position);
}

// Hides the time that the seeks during the trim brought up.
void UIMINIPreviewTrim::OnEndDrag(PointerEventData&) {
    if (Preview) Preview->ShowTime(false);
}

// ------------------------------------------------------------------------------------ strip

void UIMINIPreview::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

UIMINIPreview* UIMINIPreview::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = CreateUiObject("Preview", parent);
    root->AddComponent<Image>()->color = ShellColors::Pane();
    auto* p = root->AddComponent<UIMINIPreview>();
    const float b = TrimIconWidth * kBarShare;
    p->PreviewGroup = CreateUiObject("PreviewGroup", root);
    RectOf(p->PreviewGroup)->StretchToParent({b, 8.0f}, {-b, -8.0f});
    p->PreviewGroup->AddComponent<RectMask2D>();
    p->ShadeLeft = ShellWidgets::Shade(root, "ShadeLeft", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    p->ShadeRight = ShellWidgets::Shade(root, "ShadeRight", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    p->Outline = ShellWidgets::Shade(root, "Outline", glm::vec4(1.0f, 0.8f, 0.2f, 0.0f));
    // Starts transparent and without a place of its own: RefreshCover sets its position, its size
    // and its alpha.
    RectOf(p->Outline->Owner())->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    for (auto type : {UIMINIPreviewTrim::EType::Left, UIMINIPreviewTrim::EType::Right}) {
        const bool left = type == UIMINIPreviewTrim::EType::Left;
        Engine::SceneObject* o = CreateUiObject(left ? "TrimLeft" : "TrimRight", root);
        RectTransform* r = RectOf(o);
        r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        // The pivot is the handle's inner edge, so its anchored x is the very point of the strip
        // where the kept range starts or ends, and the icon lies outside that range.
        r->SetPivot({left ? 1.0f : 0.0f, 0.5f});
        r->SetSizeDelta({TrimIconWidth, 0.0f});
        o->AddComponent<Image>()->color = glm::vec4(1.0f);
        auto* trim = o->AddComponent<UIMINIPreviewTrim>();
        trim->Type = type;
        trim->Preview = p;
        (left ? p->TrimLeftHandle : p->TrimRightHandle) = trim;
    }
    p->Indicator = CreateUiObject("Indicator", root)->AddComponent<Image>();
    p->Indicator->color = glm::vec4(1.0f);
    // Presses pass through the indicator to the strip below, which does the seeking.
    p->Indicator->raycastTarget = false;
    RectTransform* ir = RectOf(p->Indicator->Owner());
    ir->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    ir->SetPivot({0.5f, 0.5f});
    ir->SetSizeDelta({4.0f, 10.0f});
    p->Time = ShellWidgets::Text(p->Indicator->Owner(), "Time", "", 14.0f, HAlign::Center);
    RectTransform* tr = RectOf(p->Time->Owner());
    tr->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    tr->SetPivot({0.5f, 0.0f});
    tr->SetSizeDelta({90.0f, 20.0f});
    p->Time->Owner()->SetActive(false);
    root->SetActive(false);
    return p;
}

glm::vec2 UIMINIPreview::StripBL() const {
    const UiRect r = RectOf(PreviewGroup)->WorldRect();
    return {r.x, r.y};
}

float UIMINIPreview::StripWidth() const { return RectOf(PreviewGroup)->WorldRect().width; }

// The bar in screen pixels, to match pointer positions: at a canvas scale of 2 it is 39.36.
float UIMINIPreview::Bar() const { return TrimIconWidth * kBarShare * CanvasScaleOf(Owner()); }

// The bar as a fraction of the whole cover, not of the inset strip. It is 0 while the cover has no
// width yet.
float UIMINIPreview::TrimBarWidth() const {
    const float w = RectOf(Owner())->WorldRect().width;
    return w > 0.0f ? Bar() / w : 0.0f;
}

// Moves the pointer by one bar towards the kept range, then gives its place on the strip as a
// fraction. With the strip at x 40, 400 wide, and a bar of 20, a left drag at 120 gives (120 + 20
// - 40) / 400 = 0.25. The result is not clamped: a pointer outside the strip gives less than 0 or
// more than 1.
float UIMINIPreview::Pos2Preview(glm::vec2 pos, bool left) const {
    const float w = StripWidth();
    if (!(w > 0.0f)) return 0.0f;
    return (pos.x + (left ? Bar() : -Bar()) - StripBL().x) / w;
}

// The inverse of Pos2Preview for the same side: 0.25 on that strip gives 40 + 100 - 20 = 120 for
// the left handle.
glm::vec2 UIMINIPreview::Preview2Pos(float p, bool left) const {
    return {StripBL().x + StripWidth() * p + (left ? -Bar() : Bar()), StripBL().y};
}

int UIMINIPreview::GetPreviewCount(float stripWidth, float stripHeight, float w, float h) {
    // Written as negated comparisons so that NaN also ends here, before the divisions.
    if (!(w > 0.0f) || !(h > 0.0f) || !(stripHeight > 0.0f)) return 0;
    // Rounds up so that the strip is covered to its end, and the mask cuts the last tile. A strip
    // of 800 by 84 with a 1920 by 1080 video has tiles about 149.3 wide, so 5.36 becomes 6.
    return static_cast<int>(std::ceil(stripWidth / (w / h * stripHeight)));
}

void UIMINIPreview::Activate(const std::shared_ptr<Logic::Node>& node) {
    node_ = node;
    // A copy, since trims change the node's own time line while positions must still be measured
    // against the length it had here.
    ori_ = node && node->TimeLine ? std::make_shared<Data::DataTimeLine>(*node->TimeLine) : nullptr;
    Owner()->SetActive(true);
    const bool av = IsAV(node.get());
    TrimLeftHandle->Owner()->SetActive(av);
    TrimRightHandle->Owner()->SetActive(av);
    ShowTime(false);
    // No real width equals -1, so the next Update that finds a width lays the strip out for this
    // node, even if the width is the same as before.
    laidOutWidth_ = -1.0f;
}

void UIMINIPreview::Deactivate() {
    // Needs node_ to find the decoder, so it runs before node_ is dropped.
    ReleasePreview();
    Owner()->SetActive(false);
    node_.reset();
}

void UIMINIPreview::InitPreviewImages(int count, float thumbWidth) {
    for (auto* t : thumbs_) Engine::SceneObject::DestroyImmediate(t->Owner());
    thumbs_.clear();
    for (int i = 0; i < count; ++i) {
        RawImage* img = CreateUiObject("Thumb", PreviewGroup)->AddComponent<RawImage>();
        // Transparent until a texture is set, so that a tile without a picture doesn't show as a
        // white block.
        img->color = glm::vec4(0.0f);
        img->raycastTarget = false;
        RectTransform* r = RectOf(img->Owner());
        r->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        r->SetPivot({0.0f, 0.5f});
        r->SetSizeDelta({thumbWidth, 0.0f});
        r->SetAnchoredPosition({thumbWidth * static_cast<float>(i), 0.0f});
        thumbs_.push_back(img);
    }
}

// Rebuilds the tiles for the node's kind. A video gets blank tiles of its aspect ratio and a
// request for frames, which Update shows later; a picture or a render target is repeated at once
// over all the tiles. The start and end fractions matter for video alone.
void UIMINIPreview::ResetPreviews(float start, float end) {
    if (!node_) return;
    const UiRect strip = RectOf(PreviewGroup)->Rect();
    const float height = strip.height, width = strip.width;
    auto fill = [&](float w, float h, const std::shared_ptr<Engine::Texture>& tex, bool upsideDown) {
        const float thumb = h > 0.0f ? height * w / h : height;
        InitPreviewImages(GetPreviewCount(width, height, w, h), thumb);
        for (auto* t : thumbs_) {
            t->texture = tex;
            t->color = tex ? glm::vec4(1.0f) : glm::vec4(0.0f);
            t->uvRect = upsideDown ? UiRect{0, 1, 1, -1} : UiRect{0, 0, 1, 1};
        }
    };
    if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node_.get())) {
        start = std::clamp(start, 0.0f, 1.0f);
        end = std::clamp(end, 0.0f, 1.0f);
        auto asset = video->AssetVideo;
        if (!asset || asset->Width <= 0) return;
        fill(static_cast<float>(asset->Width), static_cast<float>(asset->Height), nullptr, false);
        // Read after fill, which has just created the tiles: one frame is asked for per tile.
        const int n = ThumbnailCount();
        // A new decoder per fill: thumbnails meant for an older one are never shown.
        if (video->AssetPreview) {
            video->AssetPreview->Dispose();
            video->AssetPreview.reset();
        }
        if (video->InitPreviewData(n, asset.get(), video->GetAssetPath()) && video->AssetPreview) {
            const float d = video->AssetPreview->Duration;
            // The fractions are scaled by the decoder's own length: with a Duration of 20, 0.25
            // and 0.75 become 5 and 15.
            video->RetrievePreviewFrames(n, start * d, end * d, nullptr);
            waitingThumbs_ = true;
        }
    } else if (auto* image = dynamic_cast<Logic::NodeMediaImage*>(node_.get())) {
        auto asset = image->AssetImage;
        auto tex = asset ? asset->GetTexture() : nullptr;
        if (tex) fill(static_cast<float>(tex->Width()), static_cast<float>(tex->Height()), tex, false);
    } else if (!dynamic_cast<Logic::NodeMediaAudio*>(node_.get())) {
        // A render target starts at its bottom row, as textures do: shown as it is, like the
        // node strip shows it.
        if (node_->RT)
            fill(static_cast<float>(node_->RT->Width()), static_cast<float>(node_->RT->Height()),
                 node_->UIRT ? node_->UIRT : node_->RT, false);
    }
    Canvas::MarkDirty();
}

void UIMINIPreview::Update() {
    // The strip is laid out a frame after it shows, and again when the screen's size changes.
    if (node_) {
        const float width = RectOf(PreviewGroup)->Rect().width;
        if (width > 0.0f && width != laidOutWidth_) {
            // Stored before the refill, so a width that stays the same doesn't rebuild the tiles
            // and restart the decoder on the next frame.
            laidOutWidth_ = width;
            RefreshCorners();
            ResetPreviews(0.0f, 1.0f);
            RefreshCover();
        }
    }
    // Video thumbnails arrive from the preview decoder's task; they are shown here, on the main
    // thread, and only for the decoder the strip asked.
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node_.get());
    if (!waitingThumbs_ || !video || !video->AssetPreview || video->AssetPreview->IsRetrievingPreview()) return;
    // Lowered before the hand-over, so one finished request is shown once.
    waitingThumbs_ = false;
    const auto& previews = video->AssetPreview->Previews();
    // Stops at the shorter list: with 6 tiles and 4 frames the last two tiles stay transparent.
    for (size_t i = 0; i < thumbs_.size() && i < previews.size(); ++i) {
        if (!thumbs_[i]->Owner()->ActiveInHierarchy()) continue;
        thumbs_[i]->texture = previews[i];
        thumbs_[i]->color = glm::vec4(1.0f);
        // Decoded frames come top row first.
        thumbs_[i]->uvRect = UiRect{0, 1, 1, -1};
    }
    Canvas::MarkDirty();
}

int UIMINIPreview::ShownThumbnails() const {
    int n = 0;
    for (const auto* t : thumbs_) n += t->texture && t->color.a > 0.0f ? 1 : 0;
    return n;
}

void UIMINIPreview::ReleasePreview() {
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node_.get());
    if (video && video->AssetPreview) video->AssetPreview->ReleaseNative();
    // Without this, Update would go on polling for frames of a released decoder.
    waitingThumbs_ = false;
}

void UIMINIPreview::SetIndicatorPos(float p) {
    const UiRect strip = RectOf(PreviewGroup)->Rect();
    const float b = TrimIconWidth * kBarShare;
    // The indicator is anchored to the cover's left edge, hence the added bar: on a strip 400
    // wide, 0.25 lands at 19.68 + 100 = 119.68.
    RectOf(Indicator->Owner())->SetAnchoredPosition({b + strip.width * std::clamp(p, 0.0f, 1.0f), 0.0f});
    ShowTime(true);
}

void UIMINIPreview::ShowTime(bool flag) {
    Time->Owner()->SetActive(flag);
    if (!flag || !node_) return;
    const UiRect strip = RectOf(PreviewGroup)->Rect();
    const float b = TrimIconWidth * kBarShare;
    // The time is read back from where the indicator stands, so the indicator must be placed
    // first. At 119.68 on a strip 400 wide this gives 100 / 400 = 0.25, which is 2 seconds of an 8
    // second layer.
    const float x = RectOf(Indicator->Owner())->AnchoredPosition().x - b;
    const float p = strip.width > 0.0f ? x / strip.width : 0.0f;
    Time->SetText(Util::Time2Strf(p * node_->GetTimeLineDuration(), false));
}

void UIMINIPreview::SeekToPos(glm::vec2 pos, bool dragging) {
    const float w = StripWidth();
    const glm::vec2 bl = StripBL();
    if (!(w > 0.0f)) return;
    if (dragging) {
        // In the outer tenths a drag is pushed further outwards, so both ends can be reached
        // before the pointer is at the very edge. For a strip from 0 to 400, a is 40: a pointer at
        // 20 moves by 40 * 20 * -0.005 = -4 to 16, and one at 380 moves to 384. The push grows
        // towards the edge, and the clamp below holds the result in range.
        const float a = 0.1f * w;
        if (pos.x < bl.x + a) pos.x += a * (a + bl.x - pos.x) * -0.005f;
        else if (pos.x > bl.x + w - a) pos.x += a * (a + pos.x - (bl.x + w)) * 0.005f;
    }
    const float p = std::clamp((pos.x - bl.x) / w, 0.0f, 1.0f);
    if (Seek) Seek(p);
    SetIndicatorPos(p);
}

void UIMINIPreview::OnPointerClick(PointerEventData& e) {
    // A release that ends a drag is not a tap and must not seek again.
    if (!e.dragging) SeekToPos(e.position, false);
}
void UIMINIPreview::OnDrag(PointerEventData& e) { SeekToPos(e.position, true); }
void UIMINIPreview::OnEndDrag(PointerEventData&) { ShowTime(false); }

// The pointer becomes a fraction, MINITrim applies it against the copied time line and returns the
// fraction to show, which can differ from the one asked for. The callback runs before
// RefreshCover, so the cover also shows what the callback changes in the time line.
void UIMINIPreview::TrimLeft(glm::vec2 pos) {
    if (!node_ || !ori_) return;
    const float l = MINI::MINITrim::TrimLeft(*node_, *ori_, Pos2Preview(pos, true), TrimBarWidth(),
                                             OpenProject::Current().Root.get());
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node_.get());
    // With optical flow interpolation the trim goes on without a seek, so the indicator and the
    // time label stay as they are.
    const bool noSeek = video && video->TimeInterp == Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow;
    // Preview2Pos takes the bar off and Bar() puts it back, which leaves the plain strip point of
    // the new start, as SeekToPos expects.
    if (!noSeek) SeekToPos({Preview2Pos(l, true).x + Bar(), pos.y}, false);
    if (Trimmed) Trimmed();
    RefreshCover();
}

void UIMINIPreview::TrimRight(glm::vec2 pos) {
    if (!node_ || !ori_) return;
    const float r = MINI::MINITrim::TrimRight(*node_, *ori_, Pos2Preview(pos, false), TrimBarWidth(),
                                              OpenProject::Current().Root.get());
    auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node_.get());
    const bool noSeek = video && video->TimeInterp == Logic::NodeMediaVideo::ETimeInterpolation::OpticalFlow;
    // The mirror of the left side: here the bar was added, so it is taken off again.
    if (!noSeek) SeekToPos({Preview2Pos(r, false).x - Bar(), pos.y}, false);
    if (Trimmed) Trimmed();
    RefreshCover();
}

void UIMINIPreview::RefreshCover() {
    if (!node_ || !ori_) return;
    // The original length is the scale; a length of zero falls back to 1 to keep the divisions
    // defined.
    const float d0 = ori_->Duration > 0.0f ? ori_->Duration : 1.0f;
    const UiRect strip = RectOf(PreviewGroup)->Rect();
    const UiRect cover = RectOf(Owner())->Rect();
    const float b = TrimIconWidth * kBarShare;
    // Canvas units inside the cover.
    const float x1 = b + strip.width * (node_->TimeLine->Start / d0) - b;
    // x1 and x2 are the outer edges of the two bars. With b taken as 20, a strip of 400 and a
    // range of 2 to 8 out of 10, x1 is 80 and x2 is 20 + 320 + 20 = 360, inside a cover of 440.
    const float x2 = b + strip.width * (node_->TimeLine->End / d0) + b;
    const float l = cover.width > 0.0f ? x1 / cover.width : 0.0f;
    const float r = cover.width > 0.0f ? x2 / cover.width : 1.0f;
    // Adds up the shares of the cover cut off at both ends and reaches full strength at one
    // hundredth. Untrimmed gives 0, with white handles and no outline; half a hundredth gives 0.5,
    // with grey handles; from one hundredth on the handles are black and the outline is opaque.
    look_ = std::clamp((l + (1.0f - r)) / 0.01f, 0.0f, 1.0f);
    const glm::vec4 handle(1.0f - look_, 1.0f - look_, 1.0f - look_, 1.0f);
    TrimLeftHandle->Owner()->GetComponent<Image>()->color = handle;
    TrimRightHandle->Owner()->GetComponent<Image>()->color = handle;
    // Adding the bar back gives the kept start itself, where the handle's inner edge belongs.
    RectOf(TrimLeftHandle->Owner())->SetAnchoredPosition({x1 + b, 0.0f});
    RectOf(TrimRightHandle->Owner())->SetAnchoredPosition({x2 - b, 0.0f});
    // The shades cover what is cut off; the lower bound keeps a range that reaches past the
    // original from giving a negative size.
    RectOf(ShadeLeft->Owner())->SetSizeDelta({std::max(0.0f, x1), 0.0f});
    RectTransform* right = RectOf(ShadeRight->Owner());
    right->SetAnchoredPosition({x2, 0.0f});
    right->SetSizeDelta({std::max(0.0f, cover.width - x2), 0.0f});
    Outline->color = glm::vec4(1.0f, 0.8f, 0.2f, look_);
    RectTransform* o = RectOf(Outline->Owner());
    o->SetAnchoredPosition({x1, 0.0f});
    o->SetSizeDelta({std::max(0.0f, x2 - x1), 4.0f});
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
