#pragma once
// The maker's channel pages on the video sites, which the release notes and the settings page
// link to: the address of each is the URL map's, so it follows the interface language.
#include <string>
#include <vector>

namespace Quorvel::UI {

enum class EChannel { TikTok, Kuaishou, Bilibili, Youtube };

class MakerChannels {
public:
    // The URL-map key of a channel's page ("channel_youtube").
    static std::string Key(EChannel channel);
    // The text key of its name ("_channel_youtube").
    static std::string Title(EChannel channel);
    // The channels offered in the interface language: the Chinese sites for a Chinese interface.
    static std::vector<EChannel> ForLanguage(bool chinese);
    // Opens the page in the system browser; false when it could not open.
    static bool Open(EChannel channel);
};

} // namespace Quorvel::UI
