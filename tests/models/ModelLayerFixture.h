#pragma once
// Imported model layers drawn through the real draw cycle: views made at once from their
// templates, pictures taken with a narrow camera that frames the fitted model.
#include "draw/DrawFixture.h"

#include "core/Env.h"
#include "engine/scene/Templates.h"
#include "model/nodes/draw/NodeView.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace QvTest {

// A file in the Models folder of the project folder `project`, where a model layer finds its file.
inline std::filesystem::path ModelsFileOf(const std::string& project, const std::string& name) {
    return std::filesystem::path(Quorvel::Env::ProjectBaseDir()) / project / Quorvel::Env::LocalModelFolderName / name;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class ModelLayerTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
            cb(Engine::Templates::Instantiate(name));
        };
    }
    void TearDown() override {
        Quorvel::Logic::ViewServices::Reset();
        DrawTest::TearDown();
    }
    // Zoomed in so that the unit-sized model fills the small output.
    std::vector<std::uint8_t> Render(float t) {
        CameraView(6.0f);
        root->Draw(t, false);
        CameraView(60.0f);
        return Output();
    }
};

} // namespace QvTest
