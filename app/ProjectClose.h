#pragma once
// Going home from the editor: the open project saved and closed, what it held released, the
// editor closed and the home screen opened. The tool bar's home button asks for it through
// AppServices CloseProject.
namespace Quorvel {

class ProjectClose {
public:
    // Saves first; a failed save keeps the project open with its files, and says so.
    static void Close();
    // Answers AppServices CloseProject.
    static void Install();
};

} // namespace Quorvel
