#pragma once
// The break window: pane pieces that fly apart under a force. The view runs the rigid-body
// simulation once, 4 s at 1/60 s steps in a world of its own, records every piece's pose at each
// step and places the pieces for "_evolution" by interpolating the recording. The physics
// settings are constants; changing one records the whole break again.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PoseTrack.h"
#include "props/models/ViewModel.h"

#include <random>

namespace Quorvel::Models {

class ViewModelBreakWindow : public ViewModel {
public:
    static constexpr const char* kTemplate = "model/breakwindow";
    static void RegisterTemplate(); // idempotent
    // The parameter descriptors every break-window template carries.
    static Data::AEParamList Descriptors();
    static constexpr float kStep = 0.016666668f;

    std::shared_ptr<Engine::Material> MatLight, Mat;
    // One body per piece, in the order of Renderers; posed at the piece's start when launched.
    std::vector<Engine::Physics::BodyDesc> PhysicsObjs;

    // The value of "_evolution" at the layer's current time.
    float Evolution() const;
    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    void Render3D(int mode) override;
    // A thumbnail of the break window stays empty.
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;

    void InitRecord();
    void RecordPhysics(float time);
    void ClearRecord();
    bool AssignRecord(float time);
    void Simulate(float time);
    void OnParamChanged(const std::string& name, Data::EDataChange change);

    const std::vector<Engine::Physics::PoseTrack>& Records() const { return records_; }
    int Recordings() const { return recordings_; }

private:
    void Launch();
    float Rand(float a, float b);
    void PlacePiece(size_t i, const glm::vec3& pos, const glm::quat& rot);
    std::vector<Engine::Physics::PoseTrack> records_;
    std::unique_ptr<Engine::Physics::PhysicsWorld> world_;
    std::mt19937 rng_;
    int recordings_ = 0;
};

} // namespace Quorvel::Models
