#pragma once
// The choice picker of a choice parameter: shows the chosen option; a tap opens the explorer
// over the options (plain options, the layers below as textures, the project's layers as
// paths, or an option tree such as the fonts, with the import of font files) and the pick is
// stored with one edit.
#include "ui/props/UIParam.h"

#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class ExplorerData;
class UIExplorer;

class UIParamEnum : public UIParam {
public:
    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void RefreshText() override;

    void OnClick();
    std::vector<std::string> GetEnums();
    void OnClickOption(const std::string& path);
    static bool IsFontValid(const std::string& path);
    // The first free name for `file` in `folder`: the file's own name, else "name_N.ext"
    // (N from 0 to 999); "" when all are taken.
    static std::string FreeFontName(const std::string& folder, const std::string& file);
    bool Open() const { return curExp_ != nullptr; }
    UIExplorer* Explorer() const { return curExp_; }

private:
    void store(int index);
    void importFonts();
    std::shared_ptr<ExplorerData> optionTree();
    // The layers a picker lists, in its order (none for the "_none" entry); empty for other choices.
    std::vector<Logic::Node*> listedLayers();
    UIExplorer* curExp_ = nullptr;
};

} // namespace Quorvel::UI
