// The lens flare draws through its batch material (Effects/LensFlare); the asset's own pass is
// the layer unchanged.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
void main() { qv_FragColor = qvSource(v_uv); }
