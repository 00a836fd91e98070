// Motion-style blur along "_angle" (degrees): the average of 25 samples spread over "_length"
// render pixels, centred on the pixel.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _angle;
uniform float _length;
void main() {
    float a = radians(_angle);
    vec2 dir = vec2(cos(a), sin(a)) * qvTexel() * max(_length, 0.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i) sum += qvSource(v_uv + dir * (float(i) / 24.0 - 0.5));
    qv_FragColor = qvEffectOut(sum / 25.0, v_uv);
}
