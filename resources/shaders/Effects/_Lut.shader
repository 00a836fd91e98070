// The look-up-table effect: the layer through the table "_lut", mixed by "_blend", under the inner mask.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Lut.glsl"
void main() { qv_FragColor = qvEffectOut(qvLutGrade(qvSource(v_uv)), v_uv); }
