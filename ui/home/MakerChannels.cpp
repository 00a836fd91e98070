/*
 * Turns a channel into its URL-map key, its text key and its page, with Name as the one spelling
 * behind both keys, so a new channel needs its case there.
 */
#include "ui/home/MakerChannels.h"

#include "core/AppServices.h"
#include "core/URLManager.h"

namespace Quorvel::UI {

namespace {
const char* Name(EChannel channel) {
    switch (channel) {
    case EChannel::TikTok: return "tiktok";
    case EChannel::Kuaishou: return "kuaishou";
    case EChannel::Bilibili: return "bilibili";
    case EChannel::Youtube: return "youtube";
    }
    return "";
}
} // namespace

std::string MakerChannels::Key(EChannel channel) { return std::string("channel_") + Name(channel); }

std::string MakerChannels::Title(EChannel channel) { return std::string("_channel_") + Name(channel); }

std::vector<EChannel> MakerChannels::ForLanguage(bool chinese) {
    if (chinese) return {EChannel::TikTok, EChannel::Kuaishou, EChannel::Bilibili};
    return {EChannel::Youtube, EChannel::TikTok};
}

// Without a URL manager this gives false and nothing is looked up.
bool MakerChannels::Open(EChannel channel) {
    URLManager* url = AppServices::Get().URL();
    return url && url->Open(Key(channel));
}

} // namespace Quorvel::UI
