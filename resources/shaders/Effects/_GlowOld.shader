// The glow's passes, keeping the glow inside the layer's alpha (Effects/Glow.glsl).
#common
#define QV_GLOW_KEEP_ALPHA
#include "Effects/Glow.glsl"
#pass 0 presample
#fragment
void main() { qv_FragColor = qvGlowPresample(); }
#pass 1 downsample
#fragment
void main() { qv_FragColor = qvGlowDownsample(); }
#pass 2 upsample
#fragment
void main() { qv_FragColor = qvGlowUpsample(); }
#pass 3 composite
#fragment
void main() { qv_FragColor = qvGlowComposite(); }
