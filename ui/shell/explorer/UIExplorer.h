#pragma once
// A browser pop-up over an explorer tree: one page of rows per node, a header with the page's
// title and a back button. Tapping a page opens it; tapping a leaf reports its path; back on
// the top page reports "_Destroy". Either report closes the pop-up.
#include "engine/scene/Component.h"
#include "ui/shell/explorer/ExplorerData.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class UIExplorer : public Engine::Behaviour {
public:
    using Handler = std::function<void(const std::string& path)>;
    static constexpr float RowHeight = 64.0f;

    // A pop-up over `container` in its loading state.
    static UIExplorer* Load(Engine::SceneObject* container);
    void Activate(std::shared_ptr<ExplorerData> tree, Handler handler);
    void Destroy();

    void OpenPage(const std::shared_ptr<ExplorerData>& page);
    void OnBack();
    void OnPick(const std::shared_ptr<ExplorerData>& item);
    const std::shared_ptr<ExplorerData>& CurrentPage() const { return page_; }

private:
    void report(const std::string& path);

    std::shared_ptr<ExplorerData> tree_, page_;
    Handler handler_;
    Engine::SceneObject* rows_ = nullptr;
    Engine::UI::Label* title_ = nullptr;
};

} // namespace Quorvel::UI
