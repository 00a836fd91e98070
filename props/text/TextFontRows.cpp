#include "props/text/TextFontRows.h"

#include "core/Extension.h"
#include "core/StringTable/StringTable.h"

namespace Quorvel::Data {

int DefaultTextFont() { return StringTable::Language() == ELanguage::Chinese ? 11 : 0; }

void AddFontAndTextRows(ParamTable& t) {
    using I = EParamInfluencer;
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    t.Browse("_font", DefaultTextFont(), "explorer/font").Clamp().Influence().Do([&](PEnum& p) {
        p.PickedFont = chinese ? "Chinese/NotoSansSC" : "English/Roboto";
    });
    t.Text("_text", Extension::LocString("_default_text")).Influence(I::Curve, I::Expression);
}

} // namespace Quorvel::Data
