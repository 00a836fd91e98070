#pragma once
// One undoable change of which camera solve a camera-tracker prop and a layer's 3D settings
// hold: made with the records before the change, then told the records after it. Undo and redo
// put the records themselves back, so a prop and the settings that shared one record share it
// again.
#include "ops/OP.h"

#include <memory>

namespace Engine::Serial {
class Object;
}
namespace Quorvel::Data {
class Data3DSettings;
class DataCameraTracker;
class SfmData;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

class OPSfmAssign : public OP {
public:
    // Either side may be none: that side is left alone.
    OPSfmAssign(std::shared_ptr<Data::DataCameraTracker> tracker, std::shared_ptr<Data::Data3DSettings> settings);
    void SaveModified() { after_ = Current(); }

    std::string TypeName() const override { return "OPSfmAssign"; }
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

private:
    struct Side {
        std::shared_ptr<Data::SfmData> tracker;
        std::shared_ptr<Engine::Serial::Object> settings;
    };
    Side Current() const;
    void Apply(const Side& side);
    void Refresh();

    std::shared_ptr<Data::DataCameraTracker> tracker_;
    std::shared_ptr<Data::Data3DSettings> settings_;
    Side before_, after_;
};

} // namespace Quorvel::Ops
