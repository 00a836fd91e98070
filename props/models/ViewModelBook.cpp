#include "props/models/ViewModelBook.h"

#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Models {

namespace {
std::shared_ptr<Data::AEParam> Float(const char* name, float v, float max) {
    auto p = std::make_shared<Data::AEParam>();
    p->Name = name;
    p->Float = v;
    p->FloatMax = max;
    p->Clamp = true;
    return p;
}

ModelRenderer Cover(const char* name, float z, const glm::vec4& colour) {
    ModelRenderer r;
    r.name = name;
    r.mesh = Engine::Mesh::Create();
    r.mesh->SetVertices({{0, -0.52f, 0}, {1.02f, -0.52f, 0}, {0, 0.52f, 0}, {1.02f, 0.52f, 0}});
    r.mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    r.mesh->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    r.mesh->SetIndices({0, 2, 1, 1, 2, 3});
    r.localToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z));
    auto mat = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    mat->SetColor("_Color", colour);
    r.materials = {mat};
    return r;
}
} // namespace

void ViewModelBook::RegisterTemplate() {
    if (Engine::Templates::Has(kTemplate)) return;
    Engine::Templates::Register(kTemplate, [](Engine::SceneObject& root) {
        auto* view = root.AddComponent<ViewModelBook>();
        view->Params = {Float("_page_num", 8, static_cast<float>(kMaxPages)),
                        Float("_page", 0, static_cast<float>(kMaxPages))};
        view->FrontCover = Cover("front", -0.2f, {0.55f, 0.15f, 0.1f, 1});
        view->BackCover = Cover("back", 0.001f, {0.45f, 0.12f, 0.08f, 1});
        view->Camera.position = {0.5f, 0.0f, -2.4f};
        view->Camera.fieldOfView = 40.0f;
    });
}

int ViewModelBook::PageNums() const {
    auto data = Data();
    const int n = data ? ModelParams::Int(*data, "_page_num") : 0;
    return std::clamp(n, 0, kMaxPages);
}

void ViewModelBook::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModel::SetData(node, data);
    if (auto p = data ? data->GetParam("_page_num") : nullptr)
        p->SetOnValueChanged(Data::MakeValueChanged(
            [this](const std::string& name, Data::EDataChange change) { OnPageNumChanged(name, change); }));
    Book.Rebuild(PageNums());
}

void ViewModelBook::OnPageNumChanged(const std::string&, Data::EDataChange) { Book.Rebuild(PageNums()); }

void ViewModelBook::UpdateBook(float time) {
    const int n = std::min(PageNums(), Book.PageCount());
    if (!PageMaterial)
        PageMaterial = std::make_shared<Engine::Material>(
            *Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    while (static_cast<int>(pageMats_.size()) < 2 * n)
        pageMats_.push_back(std::make_shared<Engine::Material>(*PageMaterial));
    Renderers.resize(static_cast<size_t>(n) + 2);
    for (int i = 1; i <= n; ++i) {
        ModelRenderer& r = Renderers[static_cast<size_t>(i)];
        r = ModelRenderer{};
        r.name = "page" + std::to_string(i);
        r.mesh = Book.Page(i - 1);
        r.materials = {pageMats_[static_cast<size_t>(2 * (i - 1))], pageMats_[static_cast<size_t>(2 * (i - 1) + 1)]};
        for (auto& m : r.materials) m->SetInt("_my_page", i);
    }
    Renderers.front() = FrontCover;
    Renderers.back() = BackCover;
    for (auto* cover : {&Renderers.front(), &Renderers.back()})
        if (!cover->materials.empty() && cover->materials.front()) cover->materials.front()->SetInt("_my_page", 0);
    auto data = Data();
    auto page = data ? data->Get<Data::AnimParam>("_page") : nullptr;
    Book.SetPosition(page ? page->Eval(time) : 0.0f);
    Book.UpdateMeshes();
}

void ViewModelBook::Render3D(int mode) {
    if (auto* node = Layer()) UpdateBook(node->CCurTime);
    ViewModel::Render3D(mode);
}

void ViewModelBook::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                             const Engine::RenderTargetIdentifier& target, float w, float h) {
    if (preview)
        if (auto* node = Layer()) UpdateBook(node->CCurTime);
    ViewModel::RenderTo(preview, source, target, w, h);
}

} // namespace Quorvel::Models
