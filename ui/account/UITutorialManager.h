#pragma once
// The tutorial catalogue: tabs of the index's groups, a note per group, and cards of tutorials
// (thumbnail, author, stars, project download, link), questions and news. The index is fetched
// at every opening; thumbnails come from the cache folder once downloaded.
#include "account/tutorial/TutorialCatalogue.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::UI {

class UITutorialManager : public Widget {
public:
    static constexpr const char* Template = "Prefab/UI/Tutorial/Manager";
    static constexpr const char* IndexFile = "index.json";

    static UITutorialManager* Instance();

    Engine::SceneObject* Tags = nullptr;
    Engine::SceneObject* Loading = nullptr;
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* InfoBox = nullptr;
    Engine::SceneObject* ItemContainer = nullptr;

    void Activate();
    void Deactivate();
    void CancelDownload();
    void SelectTab(const std::string& name);
    void OnDownloadProj(const TutorialDataSub& entry);
    void OpenLink(const TutorialDataSub& entry);

    const std::shared_ptr<TutorialGroup>& Index() const { return index_; }
    const std::string& SelectedTab() const { return selected_; }
    // The cards of the shown tab, in order (their root objects).
    const std::vector<Engine::SceneObject*>& Cards() const { return cards_; }

    void OnCreated() override;
    void Update() override;
    void OnDestroy() override { CancelDownload(); }

private:
    void onIndex(std::shared_ptr<TutorialGroup> index);
    void onThumb(int i);
    void fillCards(const std::vector<TutorialDataSub>& entries);
    std::shared_ptr<TutorialGroup> index_;
    std::string selected_ = "最新";
    TutorialCatalogue catalogue_;
    std::vector<Engine::SceneObject*> cards_;
    std::vector<std::string> cardThumbs_; // the Thumb of each card ("" for none)
    std::map<std::string, std::shared_ptr<Engine::Texture2D>> textures_;
};

} // namespace Quorvel::UI
