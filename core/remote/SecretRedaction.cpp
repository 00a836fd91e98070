/*
 * Masks credentials in settings text before it is logged. The text is parsed, the tree is walked
 * and changed in place, and the result is written out again, so spacing may differ from the input.
 */
#include "core/remote/SecretRedaction.h"

#include "engine/base/Text.h"

#include <nlohmann/json.hpp>

namespace Quorvel {
namespace {

using nlohmann::json;

bool isSecretName(const std::string& name) { return Engine::LowerAscii(name).rfind("accesskey", 0) == 0; }

void redact(json& v) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            // The whole value is replaced, even an object or array, and is not searched further.
            if (isSecretName(it.key())) it.value() = kRedacted;
            else redact(it.value());
        }
    } else if (v.is_array()) {
        for (json& item : v) redact(item);
    } else if (v.is_string()) {
        // A member holding a whole document as text ("app_settings").
        const std::string& text = v.get_ref<const std::string&>();
        if (text.empty() || (text.front() != '{' && text.front() != '[')) return;
        json inner = json::parse(text, nullptr, false);
        if (inner.is_discarded()) return;
        // Recursion covers JSON text nested in JSON text. The string is overwritten only
        // afterwards, because text refers into v.
        redact(inner);
        v = inner.dump();
    }
}

} // namespace

std::string RedactSecrets(const std::string& jsonText) {
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return "<not JSON, " + std::to_string(jsonText.size()) + " bytes not logged>";
    redact(doc);
    return doc.dump();
}

} // namespace Quorvel
