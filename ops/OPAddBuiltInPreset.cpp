/*
 * Reads a prop from a preset file, patches it to the current data and appends it to a layer as the
 * selected prop. Begin does all the work and Update reports done at once, so the operation
 * finishes in one step. Everything that can fail (checks, reading, parsing, patching) comes before
 * the layer's props are watched and changed, so a cancelled run leaves the prop list as it was.
 * End then shows the result and tells the prop that it was added.
 */
#include "ops/OPAddBuiltInPreset.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "ops/EditorHooks.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/VersionPatcher.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::Ops {

OPAddBuiltInPreset::OPAddBuiltInPreset(NodePtr node, std::string type, std::string name)
    : node_(std::move(node)), type_(std::move(type)), name_(std::move(name)) {}

void OPAddBuiltInPreset::Begin() {
    // The class must be registered and derive from NData, because the cast after Deserialize is
    // not checked at run time. The name must pass as a relative path before it is joined to the
    // data folder.
    const auto* type = Engine::Serial::Registry::Find(type_);
    if (!node_ || !node_->Props || !type || !type->IsA(Data::NData::StaticType()) ||
        !Project::ProjectFiles::IsSafeRelative(name_)) {
        Engine::Log::Error("can't add built-in preset:" + type_ + " " + name_);
        Cancel();
        return;
    }
    const auto file = std::filesystem::path(Project::FileManager::ReadOnlyDataDir()) / "BuiltInPresets" / name_;
    std::string text, error;
    if (!Project::ProjectFiles::ReadAll(file, text)) {
        Engine::Log::Error("can't read built-in preset:" + file.string());
        Cancel();
        return;
    }
    prop_ = std::static_pointer_cast<Data::NData>(Engine::Serial::Deserialize(text, *type, &error));
    if (!prop_) {
        Engine::Log::Error("can't read built-in preset:" + file.string() + " " + error);
        Cancel();
        return;
    }
    try {
        Project::VersionPatcher::PatchData(*prop_, true);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("patch error:") + e.what());
        Cancel();
        return;
    }
    prop_->OnFixRef(node_.get());
    // A text preset brings its own font: the loaded one is dropped and the layer loads again.
    if (auto* text = dynamic_cast<Logic::NodeViewText*>(node_.get())) {
        text->ReleaseFont();
        text->OnFixRef();
    }
    WatchProps(node_);
    TakeBefore();
    node_->Props->push_back(prop_);
    // The new prop is last: with three props before, the size is now 4 and the selected index 3.
    node_->SelectedPropId = static_cast<int>(node_->Props->size()) - 1;
    TakeAfter();
}

void OPAddBuiltInPreset::End() {
    if (Context && Context->TimeEditorOpened) EditorHooks::Get().ActivatePropPanel(node_);
    else SelectNow(node_, false);
    // Reached only for a run that was not cancelled, so prop_ is set here.
    prop_->OnAddedOrRemoved(true);
}

} // namespace Quorvel::Ops
