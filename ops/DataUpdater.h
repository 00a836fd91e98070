#pragma once
// The edit transactions: a value edit (begin, updates, end) or a time, trim or whole-prop edit is
// one undo entry. Created by the application object without arguments.
#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
class NData;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Ops {

class OPManager;
class OPParamModify;
class OPTimeLineModify;
class OPPaint;

class DataUpdater {
public:
    using ParamPtr = std::shared_ptr<Data::BaseParam>;
    using ParamList = std::vector<ParamPtr>;
    using NodePtr = std::shared_ptr<Logic::Node>;
    using Modifier = std::function<void()>;

    // The editor's updater (App.DataUpdater), on the editor's operation manager.
    static DataUpdater& Main();

    DataUpdater();
    explicit DataUpdater(OPManager& manager);

    void BeginParam(const ParamPtr& param, bool stopPlay = true);
    void BeginParam(const ParamList& params, bool stopPlay = true);
    // One step: applies `modifier` and leaves the edited layer to be drawn by the frame.
    void UpdateParam(const Modifier& modifier);
    void EndParam(bool clear = true);
    void UpdateParamImmediately(const ParamPtr& param, const Modifier& modifier, bool clear = true);
    void UpdateParamImmediately(const ParamList& params, const Modifier& modifier, bool clear = true);

    void BeginTime(const NodePtr& node, bool includeKeyFrame);
    void UpdateTime(const Modifier& modifier);
    void EndTime();
    void UpdateTimeImmediately(const NodePtr& node, const Modifier& modifier);

    // Brackets a change of a layer's timing; at the end the ancestors' group spans are re-fitted.
    void BeginTrim(const NodePtr& node);
    void EndTrim(const NodePtr& node);

    // One whole-prop edit.
    void UpdateProp(bool modifyParam, const std::shared_ptr<Data::NData>& prop, const Modifier& modifier);

    // One paint stroke (canvas frames of a paint prop) or flow-brush stroke: one undo entry each.
    void BeginPaint(const std::shared_ptr<Data::NData>& paint);
    void EndPaint();
    void BeginPainter(const std::shared_ptr<Data::NData>& painter);
    void EndPainter();

    // Once a frame: draws the layers the value steps since the last frame changed, each once
    // however many steps it took.
    void DrawPending();

private:
    static void StopIfPlaying();

    OPManager& manager_;
    ParamList params_;
    std::shared_ptr<OPParamModify> paramOp_;
    std::shared_ptr<OPTimeLineModify> timeOp_;
    std::shared_ptr<OPPaint> paintOp_;
    std::vector<std::weak_ptr<Logic::Node>> pendingDraws_;
};

} // namespace Quorvel::Ops
