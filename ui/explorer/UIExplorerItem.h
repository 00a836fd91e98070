#pragma once
// The base of the explorer's item kinds: a list row or preview tile bound to one node. A tap on a
// leaf reports its path and closes the explorer; a tap on an inner node opens it as the page.
#include "ui/kit/GroupItem.h"
#include "ui/explorer/UIExplorer.h"

#include <memory>

namespace Quorvel::UI {

class UIExplorerItem : public GroupItem {
public:
    virtual void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler);
    virtual void OnClick();

    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    const std::shared_ptr<ExplorerData>& Data() const { return exp_; }

protected:
    // The default tap: an inner node becomes the page, a leaf is reported and the explorer closes.
    void openOrReport();

    std::shared_ptr<ExplorerData> exp_;
    UIExplorer::Handler handler_;
    UIExplorer* owner_ = nullptr;
};

} // namespace Quorvel::UI
