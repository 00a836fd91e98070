#pragma once
// The AI model sets: downloaded on demand from the object store's "quorvel-appassets" bucket as
// one bundle per set and platform, and installed into the app-assets folder only when every
// model file matches the SHA-256 digest that ships with the program, so the inference runtime
// never loads a file nobody vouched for.
//
// A bundle is a zip holding the set's model files at "Assets/AppAssets/<folder>/<file>"; other
// entries are ignored, and nothing is written outside the install folder.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Account {

class AppAssetsDownload {
public:
    static constexpr const char* Bucket = "quorvel-appassets";
    static constexpr const char* TempFileName = "appassets_oss_temp";
    static constexpr const char* DigestResource = "appassets/model_digests.txt";
    // A bundle larger than this is not one of ours.
    static constexpr std::uint64_t MaxBundleBytes = 2ull << 30;
    // No model of either set comes near this (the whole SAM2 set is 216 MB): an entry that is
    // larger is refused before anything is written.
    static constexpr std::uint64_t MaxModelBytes = 512ull << 20;

    struct ModelSet {
        std::string objectBase;         // "ai_sam2" or "ai_facediy"
        std::string folder;             // "SAM2" or "FaceDIY"
        std::vector<std::string> files; // model file names with the runtime's extension, in order
    };
    // "_sam2", any other name the face set.
    static ModelSet SetOf(const std::string& name);
    // The bundle's object key for this platform ("" where no bundle exists: iOS).
    static std::string ObjectKey(const std::string& name);

    // The shipped digests by "<folder>/<file>" (lower-case hex).
    static std::map<std::string, std::string> Digests();
    // For tests: replaces the shipped table (empty map restores it).
    static void SetDigestsForTests(std::map<std::string, std::string> digests);

    // Installs the set from a downloaded bundle (any thread); false with the reason in `error`.
    // An entry larger than its zip header says, or than MaxModelBytes, is refused, and nothing
    // replaces the installed files unless every one matches its digest; `cancel` stops it.
    static bool Install(const std::string& name, const std::string& bundlePath, std::string& error,
                        const std::atomic<bool>* cancel = nullptr);

    // Downloads and installs the set on a worker: progress (0..1) and the end (ok, message)
    // arrive on the main thread. A running download is cancelled first.
    void Start(const std::string& name, std::function<void(float)> progress,
               std::function<void(bool ok, const std::string& message)> done);
    void Cancel();
    bool Running() const;

private:
    struct Job {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Job> job_;
};

} // namespace Quorvel::Account
