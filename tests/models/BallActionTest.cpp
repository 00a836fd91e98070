// The ball-action prop and its view: the material properties its table names, the grid cells
// and blocks of copies, the shape rebuild rules, and the group it turns 3D.
#include "engine/gpu/Material.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "props/models/DataBallAction.h"
#include "props/models/ViewBallAction.h"
#include "models/LayerFixture.h"
#include "model/params/ParamLimits.h"
#include "project/FileManager.h"
#include "support/ScratchDataFolder.h"
#include "engine/serial/Serializer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using Quorvel::Data::DataBallAction;
using Quorvel::Models::ViewBallAction;

// Checks how a ball-action prop's settings reach the material and the bulk mesh that draw it. Each
// test starts with the prop attached to a layer, which gives it a view. Values then travel one
// way: a parameter is set, and the view writes it into a material or uses it to work out copies
// and blocks. A material is a snapshot, so it has to be filled again after a change.
class BallAction : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        prop = std::make_shared<DataBallAction>(layer.get());
        layer->Props->push_back(prop);
        // Attaching by hand takes two steps, the list entry and this notice. The tests that detach
        // a prop send the opposite notice, after which its view is gone.
        prop->OnAddedOrRemoved(true);
    }
    Engine::Material Material(int w = 128, int h = 72) {
        // A new material for each call, so no value from an earlier fill can pass for a fresh one.
        // It has no shader, as the tests just read back stored properties.
        Engine::Material mat(nullptr);
        prop->View()->SetMaterial(mat, w, h);
        return mat;
    }
    std::shared_ptr<DataBallAction> prop;
};

TEST_F(BallAction, TheSettingsBecomeTheBallMaterialsProperties) {
    ASSERT_NE(prop->View(), nullptr);
    auto m = Material();
    EXPECT_FLOAT_EQ(m.GetFloat("_grid_unit"), 10.0f);
    EXPECT_EQ(m.GetInt("_Cull"), 2);
    EXPECT_EQ(m.GetInt("_ZTest"), 4);
    EXPECT_EQ(m.GetInt("_enable_displace"), -1);
    EXPECT_EQ(m.GetInt("_displace_property"), 3);
    EXPECT_EQ(m.GetInt("_edge_glow"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_fade"), 1.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_seed"), 0.1f);
    EXPECT_EQ(m.GetInt("_rt_width"), 128);
    EXPECT_EQ(m.GetInt("_rt_height"), 72);
    EXPECT_EQ(m.GetVector("_direction"), glm::vec4(0, 1, 0, 0));

    // A spacing of zero would leave no cell size to divide the picture by; the view must raise it
    // to 1.
    prop->Get<Quorvel::Data::PFloat>("_grid_spacing")->Set(0.0f, false, false);
    prop->Get<Quorvel::Data::PBool>("_material/_ztest")->SetBoolean(false);
    prop->Get<Quorvel::Data::PBool>("_dissolve/_fade")->SetBoolean(false);
    prop->Get<Quorvel::Data::PEnum>("_shape")->Set(2.0f, false, false);
    m = Material();
    EXPECT_FLOAT_EQ(m.GetFloat("_grid_unit"), 1.0f) << "one object per pixel cell";
    EXPECT_EQ(m.GetInt("_ZTest"), 8) << "always: drawn over the others";
    EXPECT_FLOAT_EQ(m.GetFloat("_fade"), 0.0f);
    EXPECT_EQ(m.GetInt("_Cull"), 0) << "triangles are two-sided";
}

TEST_F(BallAction, BlocksOfCopiesCoverEveryGridCellAndOnlySetsRebuildTheShape) {
    auto* view = prop->View();
    // The bulk mesh is built here, so this comes before the first look at its copies.
    view->ResetResources();
    const int spheres = view->Bulk()->copyCount();
    // 65535 / 63 rounds down to 1040 balls, since a block holds whole copies.
    EXPECT_EQ(spheres, 65535 / 63);
    // 128 / 10 and 72 / 10 round up to 13 and 8, so 104 cells fit into one block of 1040.
    EXPECT_EQ(view->BlockCount(128, 72), 1) << "13 x 8 cells of 10 pixels";
    prop->Get<Quorvel::Data::PFloat>("_grid_spacing")->Set(0.0f, false, false);
    // Rounds up: 9216 cells give (9216 + 1039) / 1040 = 9 blocks, as 8 blocks would cover just
    // 8320.
    EXPECT_EQ(view->BlockCount(128, 72), (128 * 72 + spheres - 1) / spheres);

    prop->OnDataChanged("_shape", Quorvel::Data::EDataChange::KeyFrame);
    EXPECT_EQ(view->Bulk()->copyCount(), spheres);
    prop->Get<Quorvel::Data::PEnum>("_shape")->Set(1.0f, false, false);
    // 65535 / 24 rounds down to 2730.
    EXPECT_EQ(view->Bulk()->copyCount(), 2730) << "cubes of 24 vertices";
}

TEST_F(BallAction, TheGroupIsDrawnIn3DWhileItHoldsTheProp) {
    EXPECT_TRUE(layer->Is3DPipeline());
    prop->OnAddedOrRemoved(false);
    layer->Props->clear();
    EXPECT_FALSE(layer->Is3DPipeline());
    EXPECT_EQ(prop->View(), nullptr);
}

TEST_F(BallAction, AFileWithEveryValueNoNumberOpensAsCheapAsTheDefaults) {
    prop->View()->ResetResources();
    // The measure for the damaged file: 192 x 108 = 20736 cells at the default spacing, which
    // takes 20 blocks of 1040. One ball per pixel would take 1994.
    const int blocks = prop->View()->BlockCount(1920, 1080);
    ASSERT_GT(blocks, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [key, p] : prop->Params)
        Quorvel::Data::ParamLimits::ForEach(*p, [nan](Quorvel::Data::BaseParam& q) {
            // The limits go too, so holding a value between Min and Max cannot bring it back;
            // comparisons with NaN are false.
            q.Value = q.OriValue = q.Min = q.Max = nan;
        });
    const auto file = QvTest::ScratchFile("ball.qv");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(file) << Engine::Serial::Serialize(*root);
    std::string error;
    auto read = Quorvel::Project::FileManager::ReadProjectFile(file, &error);
    ASSERT_TRUE(read) << error;
    // References inside the loaded tree are settled before its layers and props are used.
    ASSERT_TRUE(read->OnFixRef(&error)) << error;
    ASSERT_EQ(read->Children().size(), 1u);
    auto opened = read->Children()[0]->GetProp<DataBallAction>();
    ASSERT_TRUE(opened);
    opened->OnAddedOrRemoved(true);
    ASSERT_NE(opened->View(), nullptr);
    opened->View()->ResetResources();
    // A grid spacing of no number once became the finest grid: a ball per pixel.
    EXPECT_EQ(opened->View()->BlockCount(1920, 1080), blocks);
    Engine::Material mat(nullptr);
    opened->View()->SetMaterial(mat, 1920, 1080);
    EXPECT_FLOAT_EQ(mat.GetFloat("_grid_unit"), 10.0f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_ball_size"), 1.0f);
    EXPECT_FLOAT_EQ(mat.GetFloat("_opacity"), 1.0f);
    // This prop was attached by hand, so it is detached by hand as well.
    opened->OnAddedOrRemoved(false);
}
