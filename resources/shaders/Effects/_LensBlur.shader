// The lens blur's picture "_accumTex" (at the level it ran at, scaled up by the blit), under the inner mask.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _accumTex;
void main() { qv_FragColor = qvEffectOut(texture(_accumTex, v_uv), v_uv); }
