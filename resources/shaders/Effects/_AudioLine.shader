// The audio line draws through its mesh material (Effects/AudioLineMesh); the asset's own pass is
// the layer unchanged.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
void main() { qv_FragColor = qvSource(v_uv); }
