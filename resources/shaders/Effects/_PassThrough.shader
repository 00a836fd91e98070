// Stand-in of an effect that is not built yet: the layer image unchanged.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
void main() { qv_FragColor = qvSource(v_uv); }
