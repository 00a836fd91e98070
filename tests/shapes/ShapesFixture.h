#pragma once
// A project root whose settings give the current render size (custom resolution, chosen preview
// scale), which the views read through the project configuration.
#include "core/Config.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/ConstParams.h"

#include <gtest/gtest.h>

namespace QvTest {

class ProjectSize {
public:
    ProjectSize() {
        Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
        root = Quorvel::Logic::NodeGroup::CreateProjectRoot();
        Quorvel::OpenProject::Current().Root = root;
    }
    ~ProjectSize() {
        Quorvel::OpenProject::Current().Root.reset();
        Quorvel::OpenProject::Current().Context.reset();
    }
    // Custom project size; preview option 0 (full size), 1 (half), 2 (quarter).
    void Set(int w, int h, int preview = 0) {
        auto s = root->GetProp<Quorvel::Data::DataProjectSetting>();
        auto res = std::dynamic_pointer_cast<Quorvel::Data::PResConst>(s->GetParam("_resolution"));
        res->SetWidth(static_cast<float>(w));
        res->SetHeight(static_cast<float>(h));
        std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(s->GetParam("_resolution_preset"))->Set(3.0f, false);
        std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(s->GetParam("_preview_resolution"))
            ->Set(static_cast<float>(preview), false);
    }
    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
};

} // namespace QvTest
