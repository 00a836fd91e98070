#pragma once
// The base of the custom panels that edit a prop inside its row of the property panel (or on the
// MINI screen, with no row). The host creates, sizes, informs and releases an editor through
// these virtual operations; subclasses build their controls in Activate (calling the base first).
#include "ui/kit/Widget.h"

#include <memory>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::UI {

class UIPropItem; // the property panel's row

class UIpropEditor : public Widget {
public:
    // Hosted outside a prop row: names the editor's template and carries its options.
    std::shared_ptr<Data::NData> DummyEditorData;

    const std::shared_ptr<Data::NData>& Data() const { return data_; }
    UIPropItem* PropItem() const { return propItem_; }

    // The editor's height as it stands now; it only computes.
    virtual float LayoutHeight() const { return 100; }
    // Sizes the editor's rectangle to its LayoutHeight and returns it.
    virtual float GetHeight();
    // The editor counts its own height in its row's list.
    float GetLayoutHeight() override { return LayoutHeight(); }
    virtual void OnPooled() {}
    virtual void Refresh() {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    virtual void UpdateIndicatorPos(float p) {}
    virtual void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data);

    // The editor a host makes for `data` from the pool under `parent`: none when the prop names
    // no editor template (or the template holds no editor); activated with `prop`.
    static UIpropEditor* Create(UIPropItem* prop, const std::shared_ptr<Data::NData>& data,
                                Engine::SceneObject* parent);

protected:
    std::shared_ptr<Data::NData> data_;
    UIPropItem* propItem_ = nullptr;
};

} // namespace Quorvel::UI
