#pragma once
// Shared projects against the test object store: the store's address, key pair and bucket set as
// a user would, a project folder saved in the library, and the dialogs the services ask for.
#include "account/AccountFixture.h"
#include "account/TestObjectStore.h"
#include "account/store/OSSManager.h"
#include "core/Env.h"
#include "core/StringCipher.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/Guid.h"

#include <filesystem>
#include <fstream>

namespace QvTest {

class ShareTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        using namespace Quorvel;
        Account::OSSManager::SetEndPoint(store.EndPoint());
        PlayerConfig::SetAccessKeyId(StringCipher::Encrypt(TestObjectStore::KeyId, PlayerConfig::CipherPassPhrase()));
        PlayerConfig::SetAccessKeySecret(
            StringCipher::Encrypt(TestObjectStore::Secret, PlayerConfig::CipherPassPhrase()));
        PlayerConfig::SetProjBucketName("proj-test");
        auto& hooks = Account::AccountHooks::Get();
        hooks.ShowError = [this](const std::string& t, const std::string& m, const std::string&) {
            errors.push_back(t + "|" + m);
        };
        hooks.RefreshProjects = [this] { ++refreshes; };
    }
    void TearDown() override {
        Quorvel::Account::OSSManager::Instance().CancelThread();
        Quorvel::Account::OSSManager::SetClock(nullptr);
        std::error_code ec;
        for (const auto& f : made) std::filesystem::remove_all(f, ec);
        AccountTest::TearDown();
    }

    // A saved project named `name` in the library; its folder.
    std::filesystem::path MakeProject(const std::string& name) {
        using namespace Quorvel;
        auto root = Logic::NodeGroup::CreateProjectRoot();
        auto setting = root->GetProp<Data::DataProjectSetting>();
        setting->ProjectName = name;
        setting->ProjectGUID = Logic::NewGuid();
        const std::filesystem::path folder = setting->ProjectPath();
        std::filesystem::create_directories(folder / Env::LocalMediaFolderName);
        std::ofstream(folder / (name + ".qv")) << Engine::Serial::Serialize(*root);
        std::ofstream(folder / Env::LocalMediaFolderName / "note.txt") << "media of " << name;
        root->Destroy();
        made.push_back(folder);
        return folder;
    }
    // Waits for a transfer's callback.
    bool WaitFor(const bool& flag) {
        return StepUntil([&] { return flag; });
    }
    // Loads a shared key and waits, at most `patience`, for its end.
    struct Loaded {
        bool ended = false;
        Quorvel::Account::OSSResult result = Quorvel::Account::OSSResult::Failed;
        std::string folder;
    };
    Loaded LoadKey(const std::string& key, std::chrono::seconds patience = std::chrono::seconds(10)) {
        Loaded loaded;
        Quorvel::Account::OSSManager::Instance().LoadQRCode(
            key,
            [&loaded](Quorvel::Account::OSSResult r, const std::string& f) {
                loaded.result = r;
                loaded.folder = f;
                loaded.ended = true;
            },
            nullptr);
        StepUntil([&] { return loaded.ended; }, patience);
        return loaded;
    }

    TestObjectStore store;
    std::vector<std::string> errors;
    int refreshes = 0;
    std::vector<std::filesystem::path> made;
};

} // namespace QvTest
