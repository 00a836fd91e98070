#include "ops/OPReplaceMedia.h"

#include "engine/log/Log.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/params/PKeyFrame.h"
#include "ops/OPSelectNode.h"
#include "project/FileManager.h"

namespace Quorvel::Ops {

OPReplaceMedia::OPReplaceMedia(NodePtr node, std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeys,
                               std::shared_ptr<Data::DataTimeLine> oriTime, std::string oriPath, std::string newPath,
                               bool reload)
    : _node(std::move(node)), _oriTime(std::move(oriTime)), _oriPath(std::move(oriPath)), _newPath(std::move(newPath)),
      _reload(reload) {
    for (const auto& k : oriKeys) _oriKeys.push_back(k ? KeyState{k->X(), k->Y()} : KeyState{0, 0});
    if (_node) {
        _newTime = _node->TimeLine ? _node->TimeLine->Clone() : nullptr;
        for (const auto& k : _node->GetAllKeyFrames(false, true)) _newKeys.push_back(KeyState{k->X(), k->Y()});
    }
}

void OPReplaceMedia::Install(const std::string& path, const Data::DataTimeLine& time, const std::vector<KeyState>& keys) {
    Project::FileManager::Main().Replace(_node, path);
    if (_node->TimeLine) time.AssignTo(*_node->TimeLine);
    const auto live = _node->GetAllKeyFrames(false, true);
    for (size_t i = 0; i < live.size() && i < keys.size(); ++i) {
        live[i]->_x = keys[i].x;
        live[i]->_y = keys[i].y;
    }
    RebuildSpeedRamp();
}

// The ramp's cached media times belong to the old media.
void OPReplaceMedia::RebuildSpeedRamp() {
    if (auto ramp = _node ? _node->GetProp<Data::DataSpeedRamp>() : nullptr) ramp->RebuildCache(false);
}

bool OPReplaceMedia::Update() {
    if (!_node) return true;
    if (_reload) {
        Project::FileManager::Main().Replace(_node, _newPath);
        RebuildSpeedRamp();
    } else {
        OPSelectNode select(_node);
        select.Update();
    }
    return true;
}

bool OPReplaceMedia::UpdateUndo() {
    if (_node && _oriTime) Install(_oriPath, *_oriTime, _oriKeys);
    return true;
}

bool OPReplaceMedia::UpdateRedo() {
    if (_node && _newTime) Install(_newPath, *_newTime, _newKeys);
    return true;
}

} // namespace Quorvel::Ops
