#pragma once
// A project tree with a project GUID, so that its folder (and its "Sam2" folder) exists.
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Guid.h"
#include "support/ProjectTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace QvTest {

class VisionProject : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = QvTest::ProjectTree::Open();
        auto setting = root_->GetProp<Quorvel::Data::DataProjectSetting>();
        ASSERT_TRUE(setting);
        setting->ProjectGUID = Quorvel::Logic::NewGuid();
        folder_ = setting->ProjectPath();
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { QvTest::ProjectTree::Close(); }

    QvTest::ProjectTree::GroupPtr root_;
    std::string folder_;
};

} // namespace QvTest
