#pragma once
// The two flags every extruded-text settings record carries. Rebuild means cached front faces
// must go before the next build; modified means the next build may keep them.
namespace Halvane::Extrudo {

class SettingsFlags {
public:
    bool CheckClearModified() {
        const bool was = modified_;
        modified_ = false;
        return was;
    }
    bool CheckClearRebuild() {
        const bool was = rebuild_;
        if (was) modified_ = rebuild_ = false;
        return was;
    }
    bool IsModified() const { return modified_; }
    bool IsRebuildRequested() const { return rebuild_; }

protected:
    void MarkModified() { modified_ = true; }
    void RequestRebuild() { rebuild_ = true; }

private:
    bool modified_ = true;
    bool rebuild_ = true;
};

} // namespace Halvane::Extrudo
