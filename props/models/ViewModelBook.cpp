/*
 * Turns the page count and page position parameters into a renderer list of front cover, pages and
 * back cover just before drawing. A change of the count rebuilds the book at once, while
 * UpdateBook refills the renderers, sets the position and only then updates the meshes for the
 * base class to draw.
 */
#include "props/models/ViewModelBook.h"

#include "model/params/ParamRead.h"
#include "engine/gpu/Material.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"
#include "render/RenderManager.h"

#include <algorithm>

namespace Quorvel::Models {

int ViewModelBook::PageNums() const {
    auto data = Data();
    const int n = data ? Data::IntOf(*data, "_page_num") : 0;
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
    // The smaller of the two counts keeps Book.Page within the pages the book holds.
    const int n = std::min(PageNums(), Book.PageCount());
    if (!PageMaterial)
        PageMaterial = std::make_shared<Engine::Material>(
            *Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    // Each page needs two materials of its own because _my_page differs per page: page 3 uses
    // entries 4 and 5. The list grows but never shrinks, so a lowered count leaves spares for
    // later.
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
    // Both covers are assigned anew on each update, since a changed count moves the back cover's
    // slot and can leave an old page in it.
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
