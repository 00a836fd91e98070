#pragma once
// Imports picked media files (or one captured or dropped file) as new layers under the context's
// AddForGroup. The files are first copied into the project's "Medias" folder (a worker copies,
// the loading overlay shows how far), so the project keeps them whatever becomes of the
// originals; the operation ends when the file manager has opened the copies.
#include "media/EMedia.h"
#include "ops/StructuralOP.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvel::Project {
class MediaCopy;
}

namespace Quorvel::Ops {

class OPNewMedia : public StructuralOP {
public:
    explicit OPNewMedia(Logic::EMedia type);
    ~OPNewMedia() override;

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
    // Media files are copied into the project before their layers are made (models override).
    virtual bool CopiesIntoProject() const { return true; }
    void OnPicked(std::vector<std::string> files);

    Logic::EMedia type_;
    NodePtr parent_;
    // The picker may answer from its own thread.
    std::atomic<bool> picked_{false};
    std::mutex pickMutex_;
    bool started_ = false;
    std::vector<std::string> files_;
    std::vector<NodePtr> made_;

private:
    static constexpr std::uintmax_t kCopyAtOnceBytes = 8u << 20;
    // Starts the copy of the picked media files; false when there is nothing to copy.
    bool startCopy();
    // The copy ended: the files to make layers of, or none when it failed (and said so).
    std::vector<std::string> endCopy();
    bool finish(const std::vector<std::string>& files);

    std::vector<std::string> chosen_; // the picked files, taken from the picker's side
    std::unique_ptr<Project::MediaCopy> copy_;
    std::vector<size_t> copied_; // which of chosen_ the copy holds, in its order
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
    // A model goes to the "Models" folder with its companions (Make).
    bool CopiesIntoProject() const override { return false; }
};

} // namespace Quorvel::Ops
