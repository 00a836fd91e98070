/*
 * Gathers the template registrations of the colour panels into one call.
 */
#include "ui/colour/RegisterColourPanels.h"

#include "ui/colour/ColorCurveEditor.h"
#include "ui/colour/ColorMaskEditor.h"
#include "ui/colour/CustomLutEditor.h"
#include "ui/colour/CustomLutEditor2.h"
#include "ui/colour/GradingEditors.h"
#include "ui/colour/HSLEditors.h"

namespace Quorvel::UI {

void RegisterColourPanels() {
    ColorCurveEditor::RegisterTemplate();
    ColorGradingEditor::RegisterTemplates();
    CustomLutEditor2::RegisterTemplate();
    CustomLutEditor::RegisterTemplate();
    ColorMaskEditor::RegisterTemplate();
    // Covers two templates, the hue curve's panel and the HSL adjust panel.
    RegisterHSLPanels();
}

} // namespace Quorvel::UI
