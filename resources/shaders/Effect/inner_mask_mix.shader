// An effect's finished picture kept to the inner mask: the effect where "_Mask" covers the pixel,
// the layer ("_SourceTex") elsewhere.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _MainTex;
void main() { qv_FragColor = qvEffectOut(texture(_MainTex, v_uv), v_uv); }
