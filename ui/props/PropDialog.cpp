/*
 * Shows localised messages through the shared overlay, which is looked up at each call. The
 * overlay and its dialog must both exist; otherwise the message is dropped, not kept for later.
 * The two calls differ only in the dialog they activate.
 */
#include "ui/props/PropDialog.h"

#include "core/Extension.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"

namespace Quorvel::UI {

void PropDialog::Error(const std::string& titleKey, const std::string& textKey) {
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
        o->Dlg->ActivateError(Extension::LocString(titleKey), Extension::LocString(textKey),
                              Extension::LocString("_ok"), nullptr);
}

void PropDialog::Notice(const std::string& titleKey, const std::string& textKey) {
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg)
        o->Dlg->ActivatInfo(Extension::LocString(titleKey), Extension::LocString(textKey), Extension::LocString("_ok"),
                            nullptr);
}

} // namespace Quorvel::UI
