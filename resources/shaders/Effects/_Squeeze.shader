// Squeezes the picture by "_scale" horizontally and its inverse vertically around "_center";
// outside the picture it repeats mirrored ("_SourceTexMirror").
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform sampler2D _SourceTexMirror;
uniform float _scale;
uniform vec2 _center;
void main() {
    float s = max(_scale, 0.05);
    vec2 uv = _center + (v_uv - _center) * vec2(s, 1.0 / s);
    vec2 m = abs(mod(uv + 1.0, 2.0) - 1.0); // mirrored repeat
    qv_FragColor = qvEffectOut(texture(_SourceTexMirror, m), v_uv);
}
