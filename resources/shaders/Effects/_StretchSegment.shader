// Stretches a band of the picture: the rows between "_start" and "_end" (fractions of the height)
// are spread over the rows from "_start" to the top.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _start;
uniform float _end;
void main() {
    float a = clamp(min(_start, _end), 0.0, 1.0), b = clamp(max(_start, _end), 0.0, 1.0);
    vec2 uv = v_uv;
    if (uv.y > a) uv.y = a + (uv.y - a) / max(1.0 - a, 1e-4) * (b - a);
    qv_FragColor = qvEffectOut(qvSource(uv), v_uv);
}
