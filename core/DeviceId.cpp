/*
 * Turns the first readable machine id into a stable identifier of 32 hex digits. Get tries the two
 * usual Linux locations in order and keeps the first result that is not empty, while
 * FromMachineIdFile does the trimming and hashing.
 */
#include "core/DeviceId.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <fstream>

namespace Quorvel {
namespace {

// What the machine id is keyed with: one value per application, as the systemd documentation
// asks of programs that need an identifier of their own.
constexpr const char* kApplicationKey = "quorvel.device-identifier.v1";

// The casts matter because std::isspace is undefined for negative char values. Text of nothing but
// whitespace becomes empty.
std::string Trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t first = 0;
    while (first < s.size() && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
    return s.substr(first);
}

} // namespace

std::string DeviceId::FromMachineIdFile(const std::string& file) {
    std::ifstream in(file);
    std::string id;
    if (!in || !std::getline(in, id)) return "";
    id = Trimmed(id);
    if (id.empty()) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The application key is the HMAC key and the machine id the message; changing the key changes
    // the identifier on every machine.
    const std::string key = kApplicationKey;
    if (!HMAC(EVP_sha256(), id.data(), static_cast<int>(id.size()), reinterpret_cast<const unsigned char*>(key.data()),
              key.size(), digest, &length) ||
        length < 16)
        return "";
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 16; ++i) {
        // High half first: a byte of 0xA7 adds "a7".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string DeviceId::Get() {
    // Worked out once per process; an empty result is kept too and not tried again.
    static const std::string id = [] {
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
            if (std::string d = FromMachineIdFile(file); !d.empty()) return d;
        return std::string();
    }();
    return id;
}

} // namespace Quorvel
