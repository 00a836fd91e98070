// One directional blur of the shape blur along "_angle2" degrees over "_length" render pixels
// (25 taps); the effect runs it twice, at right angles, for a rectangular aperture.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _MainTex;
uniform float _angle2;
uniform float _length;
void main() {
    float a = radians(_angle2);
    vec2 dir = vec2(cos(a), sin(a)) * qvTexel() * max(_length, 0.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i) sum += texture(_MainTex, clamp(v_uv + dir * (float(i) / 24.0 - 0.5), 0.0, 1.0));
    qv_FragColor = sum / 25.0;
}
