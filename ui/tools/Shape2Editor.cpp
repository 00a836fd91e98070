/*
 * Shows a shape's type and kind as buttons and writes the chosen one to the prop. A button stands
 * for a position, not a stored value: the same index map turns position into value when the
 * caption and highlight are picked and when a click is written. Activate reads the current type,
 * paints the shape buttons and rebuilds the kind buttons to match. A click goes through write,
 * which edits the parameter and raises the edited event but repaints nothing itself. UIOption
 * stands apart from the picker and keeps its state in its Fill object.
 */
#include "ui/tools/Shape2Editor.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/OpenProject.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

// ---------------------------------------------------------------- option

void UIOption::Activate(const std::string& name, std::function<void()> selectCB) {
    selectCB_ = std::move(selectCB);
    if (Name) Name->SetText(name);
}

// The fill's active flag is the only record of the state, so an option without a Fill always reads
// as unselected.
bool UIOption::Selected() const { return Fill && Fill->Owner()->ActiveSelf(); }

void UIOption::Select(bool flag) {
    if (Selected() == flag) return;
    // The callback runs only on a change from off to on, and before the fill is shown. Selected()
    // is still false inside it, so a callback that calls Select(true) on the same option would
    // enter itself again.
    if (flag && selectCB_) selectCB_();
    if (Fill) Fill->Owner()->SetActive(flag);
}

// ---------------------------------------------------------------- picker

namespace {
constexpr float kRow = 110.0f, kButton = 100.0f, kGap = 4.0f;

// The option texts of a choice parameter, without their tags.
std::vector<std::string> Options(const Data::NData& prop, const char* key) {
    std::vector<std::string> out;
    auto e = prop.Get<Data::PEnum>(key);
    if (!e || !e->Enums) return out;
    // Each text is copied, so cutting it at the first bar leaves the parameter's own list whole:
    // "Disc|x" gives "Disc".
    for (std::string s : *e->Enums) {
        if (auto bar = s.find('|'); bar != std::string::npos) s.resize(bar);
        out.push_back(s);
    }
    return out;
}

// Long names ("Regular polygon", "Border, rounded corners") are set smaller, on two lines when
// one is not enough, so the whole name shows inside its button.
void FitCaption(Engine::UI::Button* b, const std::string& text) {
    auto* l = b->Owner()->FindChild("Label");
    auto* label = l ? l->GetComponent<Engine::UI::Label>() : nullptr;
    if (!label) return;
    // Two lines read better than one line below kOneLineFont.
    constexpr float kFont = 17.0f, kOneLineFont = 14.0f, kMinFont = 10.0f, kPad = 8.0f, kHeight = 38.0f;
    label->SetText(text);
    label->wrap = false;
    // Tries 17, 16.5 and so on down to 14 on one line, against a width of 100 - 8 = 92. The first
    // size that fits is left set on the label.
    for (float size = kFont; size >= kOneLineFont; size -= 0.5f) {
        label->fontSize = size;
        if (label->PreferredWidth() <= kButton - kPad) return;
    }
    label->wrap = true;
    for (float size = kFont; size >= kMinFont; size -= 0.5f) {
        label->fontSize = size;
        // The wrapped pass starts again from 17 and must fit both ways: 92 across and 38 down,
        // inside a button 40 high.
        const glm::vec2 need = label->MeasureText(kButton - kPad);
        if (need.x <= kButton - kPad && need.y <= kHeight) return;
    }
    label->wrap = false; // nothing fits: the smallest size on one line
    label->fontSize = kMinFont;
}

int ValueOf(const Data::NData& prop, const char* key) {
    auto p = prop.GetParam(key);
    // Choices are stored as floats, so the value is rounded rather than cut: 2.9999 gives 3. A
    // missing parameter reads as 0, the same as the first choice.
    return p ? static_cast<int>(std::lround(p->UIFloat())) : 0;
}
} // namespace

void Shape2Editor::RegisterTemplate() {
    Engine::Templates::Register(Template, [](Engine::SceneObject& root) {
        Engine::UI::RectOf(&root)->SetSizeDelta({0.0f, 2 * kRow});
        auto* e = root.AddComponent<Shape2Editor>();
        e->Label = ShellWidgets::Text(&root, "Label", "", 16.0f);
        ShellWidgets::PlaceTopLeft(e->Label->Owner(), 10.0f, 2.0f, 400.0f, 20.0f);
        for (int i = 0; i < 10; ++i) {
            auto* b = ShellWidgets::TextButton(&root, "Shape" + std::to_string(i), "",
                                               [e, i] { e->OnClickShapeOption(i); });
            // Two lines of five, so the ten shapes fit the pane.
            ShellWidgets::PlaceTopLeft(b->Owner(), 10.0f + (i % 5) * (kButton + kGap), 22.0f + (i / 5) * 44.0f, kButton,
                                       40.0f);
            // The order of this list matters: Activate pairs entry i with ShapeIdxMap[i], so there
            // may be no more buttons than map entries.
            e->ShapeIcons.push_back(b);
        }
        e->SubType = Engine::UI::CreateUiObject("SubType", &root);
        Engine::UI::RectOf(e->SubType)->StretchToParent();
    });
}

int Shape2Editor::ShapeType() const { return data_ ? ValueOf(*data_, "_shape_type") : 0; }

std::string Shape2Editor::SubTypeKey() const {
    // An empty key means the type has no kinds; LayoutHeight and buildSubTypes both rely on that.
    switch (ShapeType()) {
    case 0: return "_disc_type";
    case 1: return "_rectangle_type";
    case 3: return "_regular_polygon_type";
    case 4: return "_triangle_type";
    default: return "";
    }
}

float Shape2Editor::LayoutHeight() const { return SubTypeKey().empty() ? kRow : 2 * kRow; }

float Shape2Editor::GetHeight() {
    const float h = LayoutHeight();
    // Besides returning the height this applies it to the panel and keeps the width, so Activate
    // calls it for that effect alone.
    Engine::UI::RectOf(Owner())->SetSizeDelta({Engine::UI::RectOf(Owner())->SizeDelta().x, h});
    return h;
}

void Shape2Editor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    if (!data_) return;
    const auto names = Options(*data_, "_shape_type");
    const int type = ShapeType();
    for (size_t i = 0; i < ShapeIcons.size(); ++i) {
        // Button 0 stands for value 8 and button 2 for value 0. The value, not the position, picks
        // the name and decides the highlight.
        const int value = ShapeIdxMap[i];
        Engine::UI::Button* b = ShapeIcons[i];
        FitCaption(b, static_cast<size_t>(value) < names.size() ? Extension::LocString(names[value]) : "");
        if (auto* face = b->Owner()->GetComponent<Engine::UI::Image>())
            face->color = value == type ? UIStyle::Instance().HighlightColor2() : ShellColors::Pane();
    }
    // A negative type becomes a huge size_t and fails the same test as one past the end; the label
    // then keeps its earlier text.
    if (Label && static_cast<size_t>(type) < names.size()) Label->SetText(Extension::LocString(names[type]));
    buildSubTypes();
    GetHeight();
}

void Shape2Editor::buildSubTypes() {
    // The old buttons go before the early return below, so changing to a shape without kinds
    // leaves none behind.
    for (Engine::UI::Button* b : SubTypeIcons) Engine::SceneObject::Destroy(b->Owner());
    SubTypeIcons.clear();
    const std::string key = SubTypeKey();
    if (key.empty() || !data_) return;
    const auto names = Options(*data_, key.c_str());
    const int value = ValueOf(*data_, key.c_str());
    const int type = ShapeType();
    // The last branch is reached only by type 4, since other types without a map here have an
    // empty key and have already returned.
    const std::vector<int> map = type == 0   ? std::vector<int>(DiscTypeIdxMap.begin(), DiscTypeIdxMap.end())
                                 : type == 1 ? std::vector<int>(RectTypeIdxMap.begin(), RectTypeIdxMap.end())
                                 : type == 3
                                     ? std::vector<int>(RegularPolygonIdxMap.begin(), RegularPolygonIdxMap.end())
                                     : std::vector<int>(TriangleIdxMap.begin(), TriangleIdxMap.end());
    for (size_t i = 0; i < map.size(); ++i) {
        const int option = static_cast<int>(i);
        // The type is captured as it was at build time, so a button writes to the parameter its
        // row was built for. For the disc, the third button (option 2) writes DiscTypeIdxMap[2] =
        // 3.
        auto* b = ShellWidgets::TextButton(SubType, "Kind" + std::to_string(i), "", [this, type, option] {
            if (type == 0) OnClickDiscType(option);
            else if (type == 1) OnClicRectType(option);
            else if (type == 3) OnClickRegularPolygonType(option);
            else OnClickTriangleType(option);
        });
        ShellWidgets::PlaceTopLeft(b->Owner(), 10.0f + i * (kButton + kGap), kRow + 8.0f, kButton, 40.0f);
        FitCaption(b, static_cast<size_t>(map[i]) < names.size() ? Extension::LocString(names[map[i]]) : "");
        if (auto* face = b->Owner()->GetComponent<Engine::UI::Image>())
            face->color = map[i] == value ? UIStyle::Instance().HighlightColor2() : ShellColors::Pane();
        SubTypeIcons.push_back(b);
    }
}

void Shape2Editor::write(const char* key, int value) {
    auto p = data_ ? data_->GetParam(key) : nullptr;
    if (!p) return;
    ParamEdit::Apply(p, [p, value] { p->Set(static_cast<float>(value), false); });
    // Raised after the edit, so listeners read the new value; a missing parameter returns earlier
    // and raises nothing.
    EditorEvents::RaiseEdited(OpenProject::Current().Context, true);
}

void Shape2Editor::OnClickShapeOption(int option) { write("_shape_type", ShapeIdxMap[static_cast<size_t>(option)]); }
void Shape2Editor::OnClickDiscType(int option) { write("_disc_type", DiscTypeIdxMap[static_cast<size_t>(option)]); }
void Shape2Editor::OnClicRectType(int option) { write("_rectangle_type", RectTypeIdxMap[static_cast<size_t>(option)]); }
void Shape2Editor::OnClickRegularPolygonType(int option) {
    write("_regular_polygon_type", RegularPolygonIdxMap[static_cast<size_t>(option)]);
}
void Shape2Editor::OnClickTriangleType(int option) {
    write("_triangle_type", TriangleIdxMap[static_cast<size_t>(option)]);
}

} // namespace Quorvel::UI
