#pragma once
// The book model: the page-turn book builds the pages, the view tells it the page count and
// the page position, and tells each page's material its page number ("_my_page": 0 for the
// covers, 1 to the page count for the pages). Entry 0 of the renderers is the front cover,
// entries 1 to PageNums the pages, entry PageNums + 1 the back cover.
#include "props/models/PageTurnBook.h"
#include "props/models/ViewModel.h"

namespace Quorvel::Models {

class ViewModelBook : public ViewModel {
public:
    static constexpr int kMaxPages = 64; // what the template's page materials are made for

    PageTurnBook Book;
    ModelRenderer FrontCover, BackCover;
    std::shared_ptr<Engine::Material> PageMaterial; // the template's page material, copied per page

    // "_page_num" truncated, held within 0 .. kMaxPages.
    int PageNums() const;
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    void OnPageNumChanged(const std::string& name, Data::EDataChange change);
    void UpdateBook(float time);
    void Render3D(int mode) override;
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;

private:
    std::vector<std::shared_ptr<Engine::Material>> pageMats_;
};

} // namespace Quorvel::Models
