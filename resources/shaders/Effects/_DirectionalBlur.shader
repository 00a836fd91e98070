// Motion-style blur along "_direction" (degrees): the average of "_samples" samples (2 to 200)
// spread over "_radius" render pixels, centred on the pixel.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _direction;
uniform float _radius;
uniform float _samples;
void main() {
    float a = radians(_direction);
    vec2 dir = vec2(cos(a), sin(a)) * qvTexel() * max(_radius, 0.0);
    int n = int(clamp(_samples, 2.0, 200.0));
    float last = float(n - 1);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 200; ++i) {
        if (i >= n) break;
        sum += qvSource(v_uv + dir * (float(i) / last - 0.5));
    }
    qv_FragColor = qvEffectOut(sum / float(n), v_uv);
}
