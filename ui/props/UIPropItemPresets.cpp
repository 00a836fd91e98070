// The prop row's presets: saving the row's prop as a preset file, loading one in its place
// (one operation, with key times carried from the saved layer's time line to this layer's),
// and the preset page in the row's menu area.
#include "core/Dispatcher.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/NData.h"
#include "model/params/PKeyFrame.h"
#include "ops/OPLoadPreset.h"
#include "ops/OPManager.h"
#include "project/VersionPatcher.h"
#include "ui/props/PropPresetStore.h"
#include "ui/props/UIPropItem.h"
#include "ui/explorer/UIExplorer.h"

#include <filesystem>

namespace Quorvel::UI {

namespace {

Data::TimeSpan SpanOf(const Data::DataTimeLine& t) { return {t.Start, t.Duration, t.Stretch}; }

} // namespace

std::vector<std::string> UIPropItem::GetAllPresets() const {
    return Data ? PropPresetStore::List(*Data) : std::vector<std::string>{};
}

bool UIPropItem::SavePreset() {
    if (!Data || !Node) return false;
    std::string error;
    auto copy = std::dynamic_pointer_cast<Data::NData>(Engine::Serial::CloneObject(*Data, Data->GetTypeInfo(), &error));
    if (!copy) {
        Engine::Log::Warning("save preset failed:" + error);
        return false;
    }
    // The layer's time line as saved, so that a load can carry the key times over.
    if (Node->TimeLine) copy->TimeLine = Node->TimeLine->Clone();
    return PropPresetStore::Save(*Data, Engine::Serial::Serialize(*copy, copy->GetTypeInfo())).has_value();
}

bool UIPropItem::LoadPreset(const std::string& fileName) {
    if (!Data || !Node) return false;
    std::shared_ptr<Data::NData> prop = PropPresetStore::Read(*Data, fileName);
    if (!prop) return false; // logged; nothing is queued
    const int index = Node->IndexOfProp(Data);
    if (index < 0) return false;
    try {
        Project::VersionPatcher::PatchData(*prop, true);
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("load preset failed:") + e.what());
        return false;
    }
    prop->Expanded = true;
    prop->OnFixRef(Node.get());
    if (auto* text = dynamic_cast<Logic::NodeViewText*>(Node.get())) {
        text->ReleaseFont();
        text->OnFixRef();
    }
    const auto keys = prop->GetKeyFrames(true);
    if (!std::dynamic_pointer_cast<Logic::NodeGroup>(Node)) {
        std::vector<std::shared_ptr<Data::PKeyFrame>> copies;
        for (const auto& k : keys) copies.push_back(k->Clone());
        auto* saved = dynamic_cast<Data::DataTimeLine*>(prop->TimeLine.get());
        const Data::DataTimeLine& from = saved ? *saved : *Node->TimeLine;
        for (const auto& k : keys) k->KeepTime(SpanOf(from), SpanOf(*Node->TimeLine));
        Data::PKeyFrame::KeepCPs(keys, copies);
    }
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPLoadPreset>(Node, index, (*Node->Props)[index], prop));
    return true;
}

void UIPropItem::RefreshPresetPage() {
    if (!Data || !MenuContainer) return;
    // The page stands alone in the row: its name only marks the paths it reports, and it has no
    // header to show it in.
    auto page = std::make_shared<ExplorerData>();
    page->Name = "Dummy";
    page->ShowHeader = false;
    for (const std::string& path : GetAllPresets()) {
        auto entry = std::make_shared<ExplorerData>();
        entry->Name = std::filesystem::path(path).filename().string();
        entry->ExtraParam = Data->GetPresetFolder();
        page->Subs.push_back(entry);
    }
    auto save = std::make_shared<ExplorerData>();
    save->Name = "_SavePreset";
    page->Subs.push_back(save);
    page->AssignParentRecursive();
    MenuContainer->Owner()->SetActive(true);
    umenu_ = UIExplorer::Load(MenuContainer->Owner());
    Engine::Handle<UIPropItem> self(this);
    umenu_->Activate(page, [self](const std::string& path) {
        if (UIPropItem* row = self.Get()) row->OnClickMenuOption(path);
    });
    Refresh();
}

} // namespace Quorvel::UI
