#pragma once
// The tutorial catalogue's index ("index.json" in the tutorial bucket): groups of entries shown
// as tabs of cards. Read by member name; unknown members are ignored, missing ones keep their
// defaults, and type names are not honoured.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::UI {

struct TutorialDataSub {
    bool Simplize = false;
    int Type = 0; // 0 tutorial, 1 question, 2 news
    std::string Title, Author, Link, Thumb, Proj, Desc, Tags, Date;
    int Difficulty = 0;
    // Run time only: the loaded thumbnail (RGBA, rows from the top), empty until loaded.
    std::shared_ptr<std::vector<unsigned char>> Texture;
    int TextureWidth = 0, TextureHeight = 0;

    // Reads "Thumb/<Thumb>" in the cache folder into the texture; nothing on a missing or bad file.
    void LoadTexture(const std::string& cacheDir);
    void ReleaseTexture() { Texture.reset(); }
};

struct TutorialData {
    std::string Name, Info;
    std::vector<TutorialDataSub> Subs;
    void Release();
};

class TutorialGroup {
public:
    std::string Name;
    std::vector<TutorialData> Subs;

    // Parses the index text; false on text that is not a JSON object.
    bool Parse(const std::string& json);
    // Group name to a copy of its entries / its note. Throws on two groups with the same name.
    std::map<std::string, std::vector<TutorialDataSub>> GetGroups() const;
    std::map<std::string, std::string> GetGroupInfos() const;
    // Every tutorial entry with a thumbnail, across the groups in order (pointers into Subs).
    std::vector<TutorialDataSub*> GetAllThumbSubs();
    void Release();
};

// A plain file name: no path separators and no "..", so it stays in its folder.
bool IsPlainFileName(const std::string& name);

} // namespace Quorvel::UI
