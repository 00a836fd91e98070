#pragma once
// The export settings list: parameter rows bound to the open project's project-setting prop (so
// every change is a change of the project), with the warnings that apply above and below them.
// Shown by the export screen and by the batch exporter; a change of quality, compression, codec
// or the append-template switch rebuilds it at once.
#include "ui/kit/GroupContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class DataProjectSetting;
}

namespace Quorvel::UI {

class UIParamItem;
class UIWarningBox;

class UIExportParams : public GroupContainer {
public:
    // The list with its scroll view under `parent`, stretched over it, hidden.
    static UIExportParams* Create(Engine::SceneObject* parent);

    void Activate();
    // Only the warning that an interrupted export is being re-run, no rows.
    void ActivateExportRetry();
    void RefreshText();
    void RefreshExportPath();
    void ResetParamItems();
    void CheckShowWarningBoxes();

    // The scroll view's content, parent of every row and warning.
    Engine::SceneObject* Content() const;
    const std::vector<UIParamItem*>& Rows() const { return uiParams_; }
    // The warning boxes shown now (none when null).
    UIWarningBox* TemplateWarning() const { return templateWarning_; }
    UIWarningBox* TemplateWarning2() const { return templateWarning2_; }
    UIWarningBox* OpticalWarning() const { return opticalWarning_; }
    UIWarningBox* CrashWarning() const { return crashWarning_; }
    UIWarningBox* RetryWarning() const { return retryWarning_; }
    // The parameter keys of the rows, in order (the export-path row is "_export_location").
    std::vector<std::string> RowKeys() const;

private:
    UIParamItem* addRow(const std::shared_ptr<Data::DataProjectSetting>& s, const std::string& key);
    UIWarningBox* warning(const std::string& key);
    void releaseWarnings();

    std::vector<UIParamItem*> uiParams_;
    UIWarningBox* templateWarning_ = nullptr;
    UIWarningBox* templateWarning2_ = nullptr;
    UIWarningBox* opticalWarning_ = nullptr;
    UIWarningBox* crashWarning_ = nullptr;
    UIWarningBox* retryWarning_ = nullptr;
};

} // namespace Quorvel::UI
