/*
 * Builds a tip's objects once as a template, then fills and places them for whichever TipInfo it
 * is given. The root has no size and sits on the control's screen point, so the arrow and boxes
 * are laid out as offsets from that point. Activate stores the data and places the tip, and
 * LateUpdate and Lengthen change the stored data and place it again. A tap on the box goes to the
 * owning group, while Select opens or closes the clip. Whether the video box is active tells
 * Select if a clip is already open.
 */
#include "ui/editor/panels/UITip.h"

#include "core/StringTable/StringTable.h"
#include "engine/app/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/GroupContainer.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/panels/UITipManager.h"
#include "ui/kit/UITutorialVideo.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
constexpr float ArrowWidth = 3.0f, PlaySize = 36.0f, VideoHeight = 270.0f;

// The hits flag decides whether the image takes taps. Decorations pass false so that a tap on them
// reaches the box beneath.
Image* Plain(SceneObject* parent, const std::string& name, glm::vec4 color, bool hits) {
    Image* img = CreateUiObject(name, parent)->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = hits;
    return img;
}

// The highlight outline over `target`, in the tip's colour.
UIFrame* FrameOver(SceneObject* target) {
    SceneObject* o = CreateUiObject("Frame", target);
    RectOf(o)->StretchToParent();
    Image* img = o->AddComponent<Image>();
    img->raycastTarget = false;
    auto* frame = o->AddComponent<UIFrame>();
    frame->Image = img;
    // The custom colour mode goes with the CustomColor that Activate sets from the tip.
    frame->FrameColor = UIFrame::EColor::Custom;
    return frame;
}
} // namespace

void UITip::Build(SceneObject& root) {
    RectTransform* r = RectOf(&root);
    r->SetSizeDelta(glm::vec2(0.0f));
    auto* t = root.AddComponent<UITip>();
    t->Arrow = Plain(&root, "Arrow", glm::vec4(1.0f), false);
    RectOf(t->Arrow->Owner())->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));

    t->Box = Plain(&root, "Box", t->ColorInfo, true);
    RectTransform* box = RectOf(t->Box->Owner());
    box->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    Button* b = t->Box->Owner()->AddComponent<Button>();
    b->onClick.AddListener([t] { t->OnClickBox(); });
    t->Frame = FrameOver(t->Box->Owner());
    t->Info = ShellWidgets::Text(t->Box->Owner(), "Info", "", 18.0f, HAlign::Left);
    t->Info->raycastTarget = false;
    // place() adds the same inset twice to the text's width, so both must use TextInset or the
    // text no longer fits its box.
    RectOf(t->Info->Owner())->StretchToParent(glm::vec2(TextInset, 0.0f), glm::vec2(-TextInset, 0.0f));
    Image* play = Plain(t->Box->Owner(), "PlayBtn", glm::vec4(1.0f), false);
    play->SetIcon("SVG/play");
    ShellWidgets::PlaceH(play->Owner(), -8.0f, PlaySize, PlaySize);
    t->PlayBtn = play->Owner();

    Image* tap = Plain(&root, "TapCursor", glm::vec4(1.0f), false);
    tap->SetIcon("SVG/finger");
    RectOf(tap->Owner())->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    // Makes a spot on the icon's top edge, 30% from the left, mark the control instead of the
    // icon's centre.
    RectOf(tap->Owner())->SetPivot(glm::vec2(0.3f, 1.0f));
    RectOf(tap->Owner())->SetSizeDelta(glm::vec2(48.0f));
    t->TapCursor = tap->Owner();

    // The video box hangs from the tip but is placed in screen terms when it opens.
    Image* videoBkg = Plain(&root, "VideoBox", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), true);
    t->VideoBox = videoBkg->Owner();
    RectTransform* vb = RectOf(t->VideoBox);
    vb->SetSizeDelta(glm::vec2(VideoWidth, VideoHeight));
    SceneObject* canvas = CreateUiObject("VideoCanvas", t->VideoBox);
    RectOf(canvas)->StretchToParent();
    t->VideoCanvas = canvas->AddComponent<RawImage>();
    t->VideoCanvas->raycastTarget = false;
    t->VideoBoxFrame = FrameOver(t->VideoBox);
    Button* clickVideo = t->VideoBox->AddComponent<Button>();
    clickVideo->onClick.AddListener([t] { t->ClickVideo(); });
    t->VideoPlayer = t->VideoBox->AddComponent<UITutorialVideo>();
    t->VideoPlayer->Target = t->VideoCanvas;
    Image* paused = Plain(t->VideoBox, "VideoPaused", glm::vec4(1.0f, 1.0f, 1.0f, 0.85f), false);
    paused->SetIcon("SVG/pause");
    RectOf(paused->Owner())->SetSizeDelta(glm::vec2(64.0f));
    t->VideoPaused = paused->Owner();
    t->VideoBox->SetActive(false);
}

// Can be called again on a tip that showed something else. The data and text must be set before
// place(), which derives the box's width from them.
void UITip::Activate(UITipManager* manager, const TipInfo& tip) {
    manager_ = manager;
    tip_ = tip;
    Arrow->color = tip.frameColor;
    for (UIFrame* f : {Frame, VideoBoxFrame}) {
        f->CustomColor = tip.frameColor;
        f->Refresh(true);
    }
    const bool video = !tip.video.empty();
    Info->SetText(tip.text);
    PlayBtn->SetActive(video);
    TapCursor->SetActive(tip.ShowTap);
    Box->color = video ? ColorVideo : ColorInfo;
    // Closes a clip left from earlier use; with its box still active, Select would go on playing
    // the old one.
    Hide();
    place();
}

// A tip whose control is gone or hidden stays where it was last placed.
void UITip::LateUpdate() {
    Engine::SceneObject* control = tip_.control.Get();
    if (!control || !control->ActiveInHierarchy()) return;
    const glm::vec2 at = RectOf(control)->WorldRect().Center();
    // Moves under half a pixel do not trigger a new layout. The stored position is left alone
    // then, so a slow drift adds up until it counts.
    if (glm::distance(at, tip_.pos) < 0.5f) return;
    tip_.pos = at;
    place();
}

void UITip::place() {
    PlaceAtScreen(Rect(), tip_.pos);
    RectTransform* box = RectOf(Box->Owner());
    // Text 100 units wide gives a box of 120, or 170 with a video, which leaves room for the play
    // icon.
    const float width = Info->PreferredWidth() + 2.0f * TextInset + (tip_.video.empty() ? 0.0f : 50.0f);
    box->SetSizeDelta(glm::vec2(width, BoxHeight));
    RectTransform* arrow = RectOf(Arrow->Owner());
    const float h = tip_.height;
    // A centred tip has no arrow; its height serves as the box's vertical offset from the control
    // instead.
    if (tip_.Pos == TipInfo::EPos::Center) {
        box->SetPivot(glm::vec2(0.5f));
        box->SetAnchoredPosition(glm::vec2(0.0f, h));
        Arrow->Owner()->SetActive(false);
    } else {
        box->SetPivot(glm::vec2(0.0f));
        Arrow->Owner()->SetActive(true);
        arrow->SetSizeDelta(glm::vec2(ArrowWidth, h));
        arrow->SetAnchoredPosition(glm::vec2(0.0f));
        const bool up = tip_.Pos == TipInfo::EPos::Up;
        arrow->SetPivot(glm::vec2(0.5f, up ? 0.0f : 1.0f));
        // The box slides left in proportion to the control's place, so it stays on screen.
        const float screenW = std::max(1.0f, static_cast<float>(Engine::Application::ScreenWidth()));
        // With a box 200 wide, a control at the left edge gives 0, one at mid-screen -100 and one
        // at the right edge -200. For an arrow of 50 the box spans 50 to 110 above the control, or
        // -110 to -50 below it.
        box->SetAnchoredPosition(glm::vec2(-(tip_.pos.x / screenW) * width, up ? h : -BoxHeight - h));
    }
    Canvas::MarkDirty();
}

Engine::UI::UiRect UITip::BoxBounds() const { return RectOf(Box->Owner())->WorldRect(); }

// Takes negative lengths too: the manager's showList undoes a step that leaves the screen this
// way. The change is kept in tip_.height, so following the control later does not lose it.
void UITip::Lengthen(float by) {
    if (tip_.Pos == TipInfo::EPos::Center) return;
    tip_.height += by;
    place();
}

// Deselecting closes the clip. Selecting a tip without a video only sets the flag, and selecting
// one whose clip is open resumes it without loading it again.
void UITip::Select(bool flag) {
    Selected = flag;
    if (!flag) {
        Hide();
        return;
    }
    if (tip_.video.empty()) return;
    if (!VideoBox->ActiveSelf()) {
        VideoPlayer->Release();
        VideoBox->SetActive(true);
        RectTransform* vb = RectOf(VideoBox);
        const float screenH = static_cast<float>(Engine::Application::ScreenHeight());
        const float screenW = static_cast<float>(Engine::Application::ScreenWidth());
        const bool lower = tip_.pos.y < screenH / 2.0f;
        // Screen distances are divided by the canvas scale to get canvas units: on a screen 1920
        // wide, a control at x 460 and a scale of 2 give an offset of 250.
        const float s = CanvasScaleOf(Owner());
        vb->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
        vb->SetPivot(glm::vec2(0.5f, lower ? 0.0f : 1.0f));
        // Centred on the screen horizontally, above the box in the lower half, below it above.
        vb->SetAnchoredPosition(glm::vec2((screenW / 2.0f - tip_.pos.x) / s, lower ? BoxHeight : 0.0f));
        // Languages other than Chinese use the English clips.
        const char* language = StringTable::Language() == ELanguage::Chinese ? "Chinese" : "English";
        VideoPlayer->Open(UITutorialVideo::Find(std::string("Video/Tutorial/") + language + "/" + tip_.video));
    }
    // Moves the tip behind its siblings in order, so that their boxes do not cover the clip.
    Rect()->SetAsLastSibling();
    VideoPlayer->Play();
    VideoPaused->SetActive(false);
    Canvas::MarkDirty();
}

void UITip::ClickVideo() {
    if (VideoPlayer->Playing()) VideoPlayer->Pause();
    else VideoPlayer->Play();
    // Asks the player after the switch, so the pause icon follows its real state rather than the
    // tap.
    VideoPaused->SetActive(!VideoPlayer->Playing());
    Canvas::MarkDirty();
}

// The tip does not select itself; the group decides what a tap means. Without a group the tap does
// nothing.
void UITip::OnClickBox() {
    if (GroupContainer* owner = OwnerGroup()) owner->OnClick(this);
}

// The redraw is requested only if a clip was showing, so the flag must be read before the box is
// switched off.
void UITip::Hide() {
    if (VideoBox->ActiveSelf()) Canvas::MarkDirty();
    VideoBox->SetActive(false);
    VideoPlayer->Release();
}

// Reached through OnRelease; it lets go of the player but leaves the video box's active flag as it
// is.
void UITip::Destroy() { VideoPlayer->Release(); }

} // namespace Quorvel::UI
