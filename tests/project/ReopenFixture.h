#pragma once
// Projects saved and opened again from their folder, with what the person opening them was told.
#include "ProjectFixture.h"

#include "project/ProjectHooks.h"

#include <string>
#include <utility>
#include <vector>

namespace QvTest {

class ReopenTest : public ProjectTest {
protected:
    // Saves the open project and opens it again from its folder; `notices` has what the person
    // opening it was told (title, text).
    void Reopen() {
        ASSERT_TRUE(files.SaveProject(false, false));
        const auto folder = Folder();
        notices.clear();
        Quorvel::Project::ProjectHooks::Get().ShowInfo = [this](const std::string& title, const std::string& text) {
            notices.emplace_back(title, text);
        };
        ASSERT_TRUE(files.LoadProjectByDir(folder.string()));
        LoadFrames();
    }
    // The text of the notice that values were held, empty when there was none.
    std::string HeldNotice() const {
        for (const auto& [title, text] : notices)
            if (title == "_values_held") return text;
        return "";
    }
    std::vector<std::pair<std::string, std::string>> notices;
};

} // namespace QvTest
