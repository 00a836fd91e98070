// The book model: the page count lays out covers and pages, the page position turns pages in
// turn, and every material reports its page number.
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/params/PFloat.h"
#include "models/LayerFixture.h"
#include "props/models/BuiltInModels.h"
#include "props/models/DataViewModel.h"
#include "props/models/ViewModelBook.h"

using Quorvel::Models::ViewModelBook;

class BookView : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        Quorvel::Models::BuiltInModels::Register();
        obj = Engine::Templates::Instantiate(Quorvel::Models::BuiltInModels::kBook);
        view = obj->GetComponent<ViewModelBook>();
        data = view->CreateData("view_model_book", layer.get());
        view->SetData(layer.get(), data);
    }
    void TearDown() override {
        Engine::SceneObject::Destroy(obj);
        LayerTest::TearDown();
    }
    void Set(const char* key, float v) { data->Get<Quorvel::Data::PFloat>(key)->Set(v, false, false); }
    Engine::SceneObject* obj = nullptr;
    ViewModelBook* view = nullptr;
    std::shared_ptr<Quorvel::Data::DataViewModel> data;
};

TEST_F(BookView, CoversAndPagesTakeTheirPlacesAndNumbers) {
    view->UpdateBook(0.0f);
    ASSERT_EQ(view->Renderers.size(), 10u) << "8 pages and 2 covers";
    Set("_page_num", 12);
    view->UpdateBook(0.0f);
    ASSERT_EQ(view->Renderers.size(), 14u) << "raising the count adds pages at once";
    EXPECT_EQ(view->Renderers.front().name, "front");
    EXPECT_EQ(view->Renderers.back().name, "back") << "the back cover follows the last page";
    EXPECT_EQ(view->Renderers.front().materials[0]->GetInt("_my_page", -1), 0);
    EXPECT_EQ(view->Renderers.back().materials[0]->GetInt("_my_page", -1), 0);
    for (int i = 1; i <= 12; ++i)
        for (int k = 0; k < 2; ++k) EXPECT_EQ(view->Renderers[i].materials[k]->GetInt("_my_page", -1), i);
    Set("_page_num", 1e6f);
    EXPECT_EQ(view->PageNums(), ViewModelBook::kMaxPages) << "held to what the template is made for";
}

TEST_F(BookView, ThePagePositionTurnsEachPageInTurn) {
    Set("_page", 2.5f);
    view->UpdateBook(0.0f);
    EXPECT_FLOAT_EQ(view->Book.Turn(0), 1.0f);
    EXPECT_FLOAT_EQ(view->Book.Turn(1), 1.0f);
    EXPECT_FLOAT_EQ(view->Book.Turn(2), 0.5f);
    EXPECT_FLOAT_EQ(view->Book.Turn(3), 0.0f);
    // The free edge of a turned page lies left of the spine, of an unturned one right of it, and
    // the page in the middle of its turn stands up from the book.
    const auto edge = [&](int page) { return view->Book.Page(page)->Vertices().back(); };
    EXPECT_LT(edge(0).x, -0.9f);
    EXPECT_GT(edge(3).x, 0.9f);
    EXPECT_LT(edge(2).z, -0.5f);
    Set("_page", -3);
    view->UpdateBook(0.0f);
    EXPECT_FLOAT_EQ(view->Book.Position(), 0.0f);
}
