#pragma once
// The custom look-up-table pass: the prop applies its table under its inner mask.
#include "props/colour/DataCustomLut.h"
#include "props/colour/RCMaskedColourPass.h"

namespace Quorvel::Renderer {
using RCCustomLut = RCMaskedColourPass<Data::DataCustomLut, ERenderCommand::CustomLut>;
}
