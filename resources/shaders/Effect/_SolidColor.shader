// The solid-colour fill: "_color" over the whole target, within the inner mask when it is on.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _color;
void main() { qv_FragColor = qvEffectOut(_color, v_uv); }
