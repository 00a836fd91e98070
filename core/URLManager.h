#pragma once
// Help, guide, legal and manual addresses by short key, for the interface language.
#include <map>
#include <optional>
#include <string>

namespace Quorvel {

class URLManager {
public:
    // Reads "url_map_cn" for a Chinese interface, else "url_map_en". A resource that cannot be
    // read or parsed leaves the map absent.
    void Load();
    bool Loaded() const { return urlMap_.has_value(); }

    // "" when the map is absent or has no such key.
    std::string Get(const std::string& key) const;
    // Opens the address in the system browser (web addresses only); nothing for an unknown key,
    // and nothing for "website" while the review build hides it. False when no page opened.
    bool Open(const std::string& key) const;

private:
    std::optional<std::map<std::string, std::string>> urlMap_;
};

} // namespace Quorvel
