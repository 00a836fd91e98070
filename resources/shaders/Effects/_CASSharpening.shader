// The sharpened picture of the CAS kernel ("_outputTexture"), under the inner mask.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _outputTexture;
void main() { qv_FragColor = qvEffectOut(texture(_outputTexture, v_uv), v_uv); }
