#pragma once
// Joins an expanded prop row to the canvas tool that edits its prop: the table from the prop's
// kind (and, for an asset effect, the effect's name) to one of the view container's tools, with
// the point parameters a centre, rotation or start-end viewer binds.
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class UIPropItem;
class UIViewTool;

class UIPropItemInstance {
public:
    UIPropItem* Owner = nullptr;
    // The tool's field name in the view container ("Trans", "Shape", "CenterViewer", ...).
    std::string ViewTool;
    std::string CenterParamName = "_center";
    std::string RotParamName = "_center";
    // The corner points handed to a screen-point viewer.
    std::vector<std::string> Corners;

    UIPropItemInstance(UIPropItem* owner, std::string tool);
    virtual ~UIPropItemInstance() = default;

    // The binding for a prop, or none when the prop has no canvas tool.
    static std::unique_ptr<UIPropItemInstance> CreateInstance(UIPropItem* owner,
                                                              const std::shared_ptr<Data::NData>& prop);

    virtual void OnExpand(bool flag);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Release() {}

    // The tool of the editor's view region this binding switches, or null.
    UIViewTool* Tool() const;

private:
    void bindAndActivate();
    void deactivate();
    bool cornersBound_ = false;
};

} // namespace Quorvel::UI
