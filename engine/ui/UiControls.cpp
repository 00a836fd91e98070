/*
 * Assembles widgets as trees of UI objects: the larger builders make a root under the parent, add
 * images, masks and labels as children, then add the widget component and hand it pointers to
 * those parts. Colours are read from the shared Colors() palette while building, so a palette
 * change reaches only widgets built afterwards. Rects are set by anchors (fractions of the
 * parent), a pivot and a size delta (the size beyond the anchored span). Builders also use each
 * other: CreateLabel makes the captions, and CreateScrollView gets its bars from CreateScrollbar.
 */
#include "engine/ui/UiControls.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {
namespace {

SceneObject* child(SceneObject* parent, const std::string& name) { return CreateUiObject(name, parent); }

// RectOf is used without a null check, so the object must have a RectTransform.
void sized(SceneObject* o, glm::vec2 size) { RectOf(o)->SetSizeDelta(size); }

} // namespace

UiControlColors& UiControls::Colors() {
    // Built on the first call and shared from then on; callers get a reference and can edit it in
    // place.
    static UiControlColors c;
    return c;
}

Label* UiControls::CreateLabel(SceneObject* parent, const std::string& name, const std::string& text, float fontSize) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 30});
    auto* l = o->AddComponent<Label>();
    l->SetText(text);
    l->fontSize = fontSize;
    l->color = Colors().text;
    return l;
}

Image* UiControls::CreateImage(SceneObject* parent, const std::string& name, const glm::vec4& color) {
    SceneObject* o = child(parent, name);
    sized(o, {100, 100});
    auto* img = o->AddComponent<Image>();
    img->color = color;
    return img;
}

Button* UiControls::CreateButton(SceneObject* parent, const std::string& name, const std::string& text,
                                 const std::string& iconPath) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 30});
    o->AddComponent<Image>()->color = Colors().background;
    auto* b = o->AddComponent<Button>();
    // The label's left inset without an icon.
    float left = 8;
    if (!iconPath.empty()) {
        SceneObject* icon = child(o, "Icon");
        RectTransform* r = RectOf(icon);
        // Both anchors at the middle of the left edge, with the pivot on the icon's own left edge:
        // it stays 8 from the left and centred in height.
        r->SetAnchors({0, 0.5f}, {0, 0.5f});
        r->SetPivot({0, 0.5f});
        r->SetAnchoredPosition({8, 0});
        r->SetSizeDelta({18, 18});
        auto* img = icon->AddComponent<Image>();
        img->SetIcon(iconPath);
        // Pointer hits pass over the icon to the button behind it.
        img->raycastTarget = false;
        // 8 of margin, 18 of icon and a gap of 6.
        left = 32;
    }
    Label* l = CreateLabel(o, "Label", text);
    RectOf(l->Owner())->StretchToParent({left, 0}, {-8, 0});
    l->alignment = iconPath.empty() ? HAlign::Center : HAlign::Left;
    return b;
}

InputField* UiControls::CreateInputField(SceneObject* parent, const std::string& name, const std::string& placeholder) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 30});
    o->AddComponent<Image>()->color = Colors().field;
    SceneObject* area = child(o, "Text Area");
    // Insets of 8 at the sides and 2 above and below leave 144 x 26 of the default 160 x 30.
    RectOf(area)->StretchToParent({8, 2}, {-8, -2});
    // The mask sits on the area, not on the field, so long text is cut at the insets.
    area->AddComponent<RectMask2D>();
    Label* hint = CreateLabel(area, "Placeholder", placeholder);
    // Placeholder and text fill the same area, so the hint lies exactly where typed text appears.
    RectOf(hint->Owner())->StretchToParent();
    hint->color = Colors().dimText;
    hint->wrap = false;
    Label* text = CreateLabel(area, "Text", "");
    RectOf(text->Owner())->StretchToParent();
    text->wrap = false;
    auto* f = o->AddComponent<InputField>();
    f->textComponent = text;
    f->placeholder = hint;
    return f;
}

Toggle* UiControls::CreateToggle(SceneObject* parent, const std::string& name, const std::string& text) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 24});
    SceneObject* bg = child(o, "Background");
    RectTransform* br = RectOf(bg);
    br->SetAnchors({0, 0.5f}, {0, 0.5f});
    br->SetPivot({0, 0.5f});
    br->SetSizeDelta({20, 20});
    auto* bgImage = bg->AddComponent<Image>();
    bgImage->color = Colors().field;
    SceneObject* check = child(bg, "Checkmark");
    // An inset of 4 on each side leaves a 12 x 12 mark in the 20 x 20 box.
    RectOf(check)->StretchToParent({4, 4}, {-4, -4});
    auto* mark = check->AddComponent<Image>();
    mark->color = Colors().accent;
    mark->raycastTarget = false;
    Label* l = CreateLabel(o, "Label", text);
    // The label starts 8 to the right of the 20 wide box.
    RectOf(l->Owner())->StretchToParent({28, 0}, {0, 0});
    auto* t = o->AddComponent<Toggle>();
    // Set explicitly, because Awake's default looks on the toggle's own object, whose only image
    // is the clear one added below, not the box.
    t->targetGraphic = bgImage;
    t->graphic = mark;
    o->AddComponent<Image>()->color = glm::vec4(0.0f); // the whole row takes the click
    return t;
}

Slider* UiControls::CreateSlider(SceneObject* parent, const std::string& name, float minValue, float maxValue) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 20});
    SceneObject* track = child(o, "Background");
    // Insets of 7 above and below turn the 20 high slider into a 6 high bar. The fill area uses
    // the same ones, so the fill lies exactly over the track.
    RectOf(track)->StretchToParent({0, 7}, {0, -7});
    track->AddComponent<Image>()->color = Colors().track;
    SceneObject* fillArea = child(o, "Fill Area");
    RectOf(fillArea)->StretchToParent({0, 7}, {0, -7});
    SceneObject* fill = child(fillArea, "Fill");
    RectOf(fill)->StretchToParent();
    fill->AddComponent<Image>()->color = Colors().accent;
    SceneObject* handleArea = child(o, "Handle Slide Area");
    // The slider measures the pointer against the handle's parent. This area spans the full width,
    // as the fill area does, so the fill's end and the handle meet at the same place.
    RectOf(handleArea)->StretchToParent();
    SceneObject* handle = child(handleArea, "Handle");
    // 14 wide and as high as the area. The slider moves the x anchors later; the y anchors stay at
    // 0 and 1.
    RectOf(handle)->SetSizeDelta({14, 0});
    RectOf(handle)->SetAnchors({0, 0}, {0, 1});
    auto* hImg = handle->AddComponent<Image>();
    hImg->color = Colors().text;
    // A clear image over the whole rect takes presses above and below the thin bar too.
    o->AddComponent<Image>()->color = glm::vec4(0.0f);
    auto* s = o->AddComponent<Slider>();
    s->fillRect = RectOf(fill);
    s->handleRect = RectOf(handle);
    s->targetGraphic = hImg;
    s->minValue = minValue;
    s->maxValue = maxValue;
    // The range must be set first, since the value is clamped to it: for 5 to 10 this moves the
    // initial 0 to 5. It also places the fill and handle without calling listeners.
    s->SetValueWithoutNotify(minValue);
    return s;
}

Scrollbar* UiControls::CreateScrollbar(SceneObject* parent, const std::string& name, bool vertical) {
    SceneObject* o = child(parent, name);
    sized(o, vertical ? glm::vec2(8, 160) : glm::vec2(160, 8));
    o->AddComponent<Image>()->color = glm::vec4(Colors().field.r, Colors().field.g, Colors().field.b, 0.6f);
    SceneObject* area = child(o, "Sliding Area");
    // Scrollbar measures the pointer on its own rect but places the handle by anchors in this
    // area, so the two must cover the same span.
    RectOf(area)->StretchToParent();
    SceneObject* handle = child(area, "Handle");
    // Zero offsets let the anchors alone decide the handle's extent; the bar then narrows them
    // along its axis.
    RectOf(handle)->StretchToParent();
    auto* hImg = handle->AddComponent<Image>();
    hImg->color = Colors().track;
    auto* bar = o->AddComponent<Scrollbar>();
    bar->handleRect = RectOf(handle);
    bar->targetGraphic = hImg;
    // Upwards, so a vertical bar has value 1 at the top.
    bar->direction = vertical ? Scrollbar::Direction::BottomToTop : Scrollbar::Direction::LeftToRight;
    return bar;
}

ScrollRect* UiControls::CreateScrollView(SceneObject* parent, const std::string& name, bool verticalList) {
    SceneObject* o = child(parent, name);
    sized(o, {200, 200});
    o->AddComponent<Image>()->color = Colors().field;
    SceneObject* viewport = child(o, "Viewport");
    RectOf(viewport)->StretchToParent();
    viewport->AddComponent<RectMask2D>();
    SceneObject* content = child(viewport, "Content");
    RectTransform* cr = RectOf(content);
    // Anchored along the viewport's top edge: a width delta of 0 means as wide as the viewport,
    // and the height is the delta itself. With the pivot at the top left, a change of height moves
    // the bottom edge.
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0, 1});
    cr->SetSizeDelta({0, 300});
    if (verticalList) {
        auto* layout = content->AddComponent<VerticalLayoutGroup>();
        layout->childForceExpandHeight = false;
        // The fitter takes the height from the stacked children, so the 300 above is only a
        // starting size here.
        content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    }
    auto* sr = o->AddComponent<ScrollRect>();
    sr->content = cr;
    sr->viewport = RectOf(viewport);
    sr->horizontal = !verticalList;
    // The bars are children of the view rather than of the viewport, which keeps them out of its
    // mask.
    Scrollbar* v = CreateScrollbar(o, "Scrollbar Vertical", true);
    RectTransform* vr = RectOf(v->Owner());
    // Replaces the builder's 8 x 160 with a strip 8 wide along the right edge, as high as the
    // view.
    vr->SetAnchors({1, 0}, {1, 1});
    vr->SetPivot({1, 1});
    vr->SetSizeDelta({8, 0});
    vr->SetAnchoredPosition({0, 0});
    sr->verticalScrollbar = v;
    if (!verticalList) {
        Scrollbar* h = CreateScrollbar(o, "Scrollbar Horizontal", false);
        RectTransform* hr = RectOf(h->Owner());
        // The same along the bottom edge: full width and 8 high.
        hr->SetAnchors({0, 0}, {1, 0});
        hr->SetPivot({0, 0});
        hr->SetSizeDelta({0, 8});
        sr->horizontalScrollbar = h;
    }
    return sr;
}

Dropdown* UiControls::CreateDropdown(SceneObject* parent, const std::string& name, std::vector<std::string> options) {
    SceneObject* o = child(parent, name);
    sized(o, {160, 30});
    o->AddComponent<Image>()->color = Colors().background;
    Label* caption = CreateLabel(o, "Label", "");
    // The 28 on the right holds the 24 wide arrow and a gap of 4.
    RectOf(caption->Owner())->StretchToParent({10, 0}, {-28, 0});
    caption->wrap = false;
    Label* arrow = CreateLabel(o, "Arrow", "\u25BC", 10);
    RectTransform* ar = RectOf(arrow->Owner());
    ar->SetAnchors({1, 0}, {1, 1});
    ar->SetPivot({1, 0.5f});
    ar->SetSizeDelta({24, 0});
    arrow->alignment = HAlign::Center;
    auto* d = o->AddComponent<Dropdown>();
    d->captionText = caption;
    d->options = std::move(options);
    // Comes after the caption and options are assigned, since it brings the caption in line with
    // them.
    d->RefreshShownValue();
    return d;
}

} // namespace Engine::UI
