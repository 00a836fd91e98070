#include "model/nodes/draw/NodeViewKinds.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/TimeMath.h"
#include "model/nodes/draw/ModelViewHooks.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "core/Extension.h"
#include "props/text/DataText.h"
#include "props/text/DataText2.h"
#include "props/text/TextViewServices.h"
#include "props/text/ViewText.h"
#include "props/text3d/DataText3D.h"
#include "props/text3d/ViewText3D.h"
#include "model/nodes/draw/Node3DPass.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Quorvel::Logic {

QV_SERIAL_REGISTER(NodeViewModel, "Quorvel.Logic.NodeViewModel", NodeView) {}
QV_SERIAL_REGISTER(NodeViewModelCustom, "Quorvel.Logic.NodeViewModelCustom", NodeView) {}
QV_SERIAL_REGISTER(NodeViewText, "Quorvel.Logic.NodeViewText", NodeView) {}
QV_SERIAL_REGISTER(NodeViewText2, "Quorvel.Logic.NodeViewText2", NodeViewText) {}
QV_SERIAL_REGISTER(NodeViewText3D, "Quorvel.Logic.NodeViewText3D", NodeViewText) {}

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// A single path segment from a project file: no separators, not empty, "." or "..".
bool SafeSegment(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos && s.find('\\') == std::string::npos;
}

} // namespace

// ---------------------------------------------------------------- built-in models

NodeViewModel::NodeViewModel() = default;
NodeViewModel::NodeViewModel(const std::string& path) : NodeView(path) {}

std::string NodeViewModel::TemplatePath(const std::string& assetPath, bool loading) {
    const auto parts = Split(assetPath, '_');
    if (parts.size() < 3) return assetPath;
    std::string folder = parts[1];
    const std::string model = Lower(parts[2]);
    if (loading && folder == "particle")
        folder = (model.find("butterflies") != std::string::npos || model.find("digitalrain") != std::string::npos)
                     ? "particle2"
                     : "particle1";
    return folder + "/" + model;
}

void NodeViewModel::OnConstructed() {
    NodeView::OnConstructed();
    InstantiateView(TemplatePath(AssetPath, false), [this] {
        SelectedPropId = 1;
        ModelViewHooks::Get().CreateData(*this, AssetPath);
        for (const char* name : {"view_model_phonebroken", "view_model_oldtv", "view_model_laptop"})
            if (AssetPath == name && Transform()) Transform()->Pos3D()->Set(glm::vec3(0.0f, 0.0f, 0.8f));
        if (AssetPath.find("view_model_phone") != std::string::npos && Transform())
            Transform()->Pos3D()->Set(glm::vec3(0.0f, 0.0f, 0.8f));
    });
}

bool NodeViewModel::OnFixRef(std::string* error) {
    // The back references are restored at once; the view binds when it arrives.
    const bool ok = NodeView::OnFixRef(error);
    std::weak_ptr<Node> self = weak_from_this();
    InstantiateView(TemplatePath(AssetPath, true), [self] {
        if (auto layer = std::dynamic_pointer_cast<NodeView>(self.lock())) ModelViewHooks::Get().SetData(*layer);
    });
    return ok;
}

void NodeViewModel::Draw3D(int mode) {
    if (auto* v = GetRenderer()) v->Render3D(mode);
}

// ---------------------------------------------------------------- imported models

NodeViewModelCustom::NodeViewModelCustom() = default;
NodeViewModelCustom::NodeViewModelCustom(const std::string& path) : NodeView(path) {}

std::string NodeViewModelCustom::ModelPath() const {
    if (AssetPath.empty()) return "";
    namespace fs = std::filesystem;
    std::string normal = AssetPath;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    const fs::path stored(normal);
    const std::string file = stored.filename().string();
    const std::string project = stored.parent_path().parent_path().filename().string();
    if (!SafeSegment(file) || !SafeSegment(project)) {
        Engine::Log::Warning("model path of a layer leaves the projects folder: " + AssetPath);
        return "";
    }
    return (fs::path(Env::ProjectBaseDir()) / project / Env::LocalModelFolderName / file).string();
}

std::string NodeViewModelCustom::FixPath(const std::string& projGUID) {
    const size_t back = AssetPath.rfind('\\');
    const std::string file = back != std::string::npos ? AssetPath.substr(back + 1)
                                                       : AssetPath.substr(AssetPath.rfind('/') + 1);
    if (!SafeSegment(file) || !SafeSegment(projGUID)) {
        Engine::Log::Warning("model path not moved: unsafe project or file name in " + AssetPath);
        return "";
    }
    namespace fs = std::filesystem;
    AssetPath = (fs::path(Env::ProjectBaseDir()) / projGUID / Env::LocalModelFolderName / file).string();
    return AssetPath;
}

void NodeViewModelCustom::OnConstructed() {
    NodeView::OnConstructed();
    InstantiateView("view_model_custom", [this] {
        SelectedPropId = 1;
        ModelViewHooks::Get().CreateData(*this, "custommodel");
    });
}

void NodeViewModelCustom::LoadViewModel(std::function<void()> cb) {
    std::weak_ptr<Node> self = weak_from_this();
    InstantiateView("view_model_custom", [self, cb] {
        if (auto layer = std::dynamic_pointer_cast<NodeView>(self.lock())) ModelViewHooks::Get().SetData(*layer);
        if (cb) cb();
    });
}

bool NodeViewModelCustom::OnFixRef(std::string* error) {
    const bool ok = NodeView::OnFixRef(error);
    LoadViewModel(nullptr);
    return ok;
}

void Node::GetAllModels(std::vector<std::shared_ptr<NodeViewModelCustom>>& models) { GetAllOfKind(models); }

void NodeViewModelCustom::Draw3D(int mode) {
    if (auto* v = GetRenderer()) v->Render3D(mode);
}

// ---------------------------------------------------------------- text

NodeViewText::NodeViewText() = default;
NodeViewText::NodeViewText(const std::string& text) : NodeView("view_text"), text_(text) {}

void NodeViewText::ReleaseFont() {
    if (auto* obj = ViewObject()) Engine::SceneObject::Destroy(obj);
    SetViewObject(nullptr);
}

void NodeViewText::Draw3D(int mode) {
    if (Node3DPass::RenderFirstProp(*this, {{"Quorvel.Data.DataExtruder", true}, {"Quorvel.Data.DataFracture", false}},
                                    mode))
        return;
    if (auto* v = GetRenderer()) v->Render3D(mode);
}

template <class View>
View* NodeViewText::ViewAs() const {
    auto* obj = ViewObject();
    return obj ? obj->GetComponent<View>() : nullptr;
}

// A typed text is laid out again: the 2D view rebuilds its glyphs, the 3D view its meshes (with
// the font it has).
void NodeViewText::ResetText(bool redraw) {
    if (auto* view = ViewAs<Text::ViewText>()) view->ResetText(redraw);
    else if (ViewAs<Text3D::ViewText3D>()) RefreshFont(redraw);
}

template <class Prop, class View>
void NodeViewText::ConstructText() {
    NodeView::OnConstructed();
    InstantiateView(ViewTemplate(), [this] {
        auto prop = std::make_shared<Prop>(this);
        if (auto* view = ViewAs<View>()) view->SetData(prop);
        Props->push_back(prop);
        SelectedPropId = static_cast<int>(Props->size()) - 1;
        RefreshFont(false);
    });
}

template <class Prop, class View>
bool NodeViewText::FixRefText(std::string* error) {
    const bool ok = NodeView::OnFixRef(error);
    InstantiateView(ViewTemplate(), [this] {
        if (auto* view = ViewAs<View>()) view->SetData(GetProp<Prop>(true));
        RefreshFont(false);
    });
    return ok;
}

template <class Prop, class View>
void NodeViewText::RefreshFontOf(bool redraw) {
    auto prop = GetProp<Prop>(true);
    auto font = prop ? prop->template Get<Data::PEnum>("_font") : nullptr;
    if (!font || font->PickedFont.empty()) {
        Text::TextViewServices::Get().ShowInfo(Extension::LocString("_font_missing_title"),
                                               Extension::LocString("_font_missing"), "OK");
        return;
    }
    if (auto* view = ViewAs<View>()) view->ResetFont(font->PickedFont, redraw);
}

// The first-generation text layer draws through the same 2D text view as the current one.
void NodeViewText::OnConstructed() { ConstructText<Data::DataText, Text::ViewText>(); }

bool NodeViewText::OnFixRef(std::string* error) { return FixRefText<Data::DataText, Text::ViewText>(error); }

void NodeViewText::RefreshFont(bool redraw) { RefreshFontOf<Data::DataText, Text::ViewText>(redraw); }

NodeViewText2::NodeViewText2() = default;
NodeViewText2::NodeViewText2(const std::string& text) : NodeViewText(text) {}

bool NodeViewText2::TimeInRange(float wtime, bool checkReleaseMemory) {
    const float l = wtime < 0.0f ? LocalTime : wtime - GetTimeLinePos();
    if (l >= -TimeMath::RANGE_TOLERANCE && l <= GetTimeLineEnd() + TimeMath::RANGE_TOLERANCE) {
        if (auto* view = TextView(); view && view->IsReleased()) RefreshFont(false);
        return true;
    }
    if (l > GetTimeLineEnd() && checkReleaseMemory && NodeServices::Get().IsExporting()) {
        if (RT) NodeServices::Get().DestroyRT(RT);
        RT.reset();
        if (auto* view = TextView()) view->ReleaseAsset();
    }
    return false;
}

Text::ViewText* NodeViewText2::TextView() const { return ViewAs<Text::ViewText>(); }

void NodeViewText2::OnConstructed() { ConstructText<Data::DataText2, Text::ViewText>(); }

bool NodeViewText2::OnFixRef(std::string* error) { return FixRefText<Data::DataText2, Text::ViewText>(error); }

void NodeViewText2::RefreshFont(bool redraw) { RefreshFontOf<Data::DataText2, Text::ViewText>(redraw); }

void NodeViewText2::Draw3D(int mode) {
    if (auto* v = GetRenderer()) Draw3DChain(*this, v, mode);
}

NodeViewText3D::NodeViewText3D() = default;
NodeViewText3D::NodeViewText3D(const std::string& text) : NodeViewText(text) {}

void NodeViewText3D::Draw3D(int mode) {
    if (auto* v = GetRenderer()) v->Render3D(mode);
}

Text3D::ViewText3D* NodeViewText3D::TextView3D() const { return ViewAs<Text3D::ViewText3D>(); }

void NodeViewText3D::OnConstructed() { ConstructText<Data::DataText3D, Text3D::ViewText3D>(); }

bool NodeViewText3D::OnFixRef(std::string* error) { return FixRefText<Data::DataText3D, Text3D::ViewText3D>(error); }

void NodeViewText3D::RefreshFont(bool redraw) { RefreshFontOf<Data::DataText3D, Text3D::ViewText3D>(redraw); }

// ---------------------------------------------------------------- shared 3D chain

void Draw3DChain(Node& node, IViewRenderer* view, int mode) {
    if (Node3DPass::RenderFirstProp(node,
                                    {{"Quorvel.Data.DataExtruder", true},
                                     {"Quorvel.Data.DataFracture", false},
                                     {"Quorvel.Data.DataParticulate", false},
                                     {"Quorvel.Data.DataBallAction", false},
                                     {"Quorvel.Data.DataShatter", false}},
                                    mode))
        return;
    if (node.Is3DPipeline() && node.Render2DIn3D()) {
        node.Node::Draw3D(mode);
        return;
    }
    if (view) view->Render3D(mode);
}

} // namespace Quorvel::Logic
