#pragma once
// Imports picked media files (or one captured file) as new layers under the context's
// AddForGroup; the operation ends when the file manager has opened them.
#include "media/EMedia.h"
#include "ops/StructuralOP.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvel::Ops {

class OPNewMedia : public StructuralOP {
public:
    explicit OPNewMedia(Logic::EMedia type);

    std::string TypeName() const override { return "OPNewMedia"; }
    std::string Info() const override { return std::to_string(static_cast<int>(type_)); }
    void Begin() override;
    bool Update() override;
    void End() override;
    void AfterRedo() override;

    // A single file to add instead of picking; the world time the new layers start at.
    std::string CapturedPath;
    float SetTimePos = 0.0f;

    const std::vector<NodePtr>& Created() const { return made_; }

protected:
    // The layers for the picked files (models override).
    virtual std::vector<NodePtr> Make(const std::vector<std::string>& files);
    virtual void Pick();
    void OnPicked(std::vector<std::string> files);

    Logic::EMedia type_;
    NodePtr parent_;
    // The picker may answer from its own thread.
    std::atomic<bool> picked_{false};
    std::mutex pickMutex_;
    bool started_ = false;
    std::vector<std::string> files_;
    std::vector<NodePtr> made_;
};

// Picks a 3D model file (.fbx, .glb, .gltf, .obj, or a .zip holding one), copies it into the
// project's "Models" folder and adds it as a new layer.
class OPNewModel : public OPNewMedia {
public:
    OPNewModel();
    std::string TypeName() const override { return "OPNewModel"; }

    // Copies a picked model (or unpacks a picked archive) into `modelsFolder`; the model file to
    // load, or "" when there is none.
    static std::string ImportModelFile(const std::string& picked, const std::string& modelsFolder);

protected:
    std::vector<NodePtr> Make(const std::vector<std::string>& files) override;
    void Pick() override;
};

} // namespace Quorvel::Ops
