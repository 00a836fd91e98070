#pragma once
// The block of a Bezier path parameter: a header ("_path", expand arrow, copy and paste) and,
// expanded, rows for the path and, when it can be transformed, its centre, scale and rotation.
// Its expansion is the path's own PathExpanded flag.
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/props/UIParamItemNested.h"

#include <memory>

namespace Quorvel::Data {
class PPath;
}

namespace Quorvel::UI {

class UIParamItemShapePath : public UIParamItemNested {
public:
    Engine::UI::Label* CopyText = nullptr;
    Engine::UI::Label* PasteText = nullptr;

    bool Expanded() const override;
    void SetExpanded(bool flag) override;
    void OnPooled() override;
    void Activate(ParamPtr param, UIPropItem* prop, bool forcesync) override;
    void Expand(bool flag) override;

    UIParamItem* CreateSubParam(const ParamPtr& param);
    void RefreshTitle();
    void RefreshInPlace() override;
    void OnCopy();
    void OnPaste();
    void RefreshCopyPasteText();

private:
    std::shared_ptr<Data::PPath> path_;
};

// The export-location row of the export settings: the folder videos go to, and a button that
// chooses another one.
class UIParamItemPath : public UIParamItem {
public:
    Engine::UI::Label* ChangeText = nullptr;

    void Activate(ParamPtr param, UIPropItem* prop, bool forcesync) override;
    void Expand(bool flag) override;
    float GetHeight() override;
    void Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) override;
    void RefreshPath();
    void OnChange();
};

} // namespace Quorvel::UI
