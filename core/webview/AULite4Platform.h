#pragma once
// The native web view of one platform, as the bridge drives it. The view reports back through
// the bridge's OnLoadingUrl and OnJsCall on the scene object whose full name it was given.
#include <string>

namespace Quorvel {

class AULite4Platform {
public:
    virtual ~AULite4Platform() = default;

    // Margins in screen pixels from each edge.
    virtual void Show(int top, int bottom, int left, int right) = 0;
    virtual void LoadUrl(const std::string& url) = 0;
    virtual void Close() = 0;
    virtual void CallJS(const std::string& funName, const std::string& msg) = 0;
};

} // namespace Quorvel
