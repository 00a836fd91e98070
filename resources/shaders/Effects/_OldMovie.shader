// Old film: sepia by "_sepia", flickering brightness, dust specks and vertical scratches
// ("_scratches"), dark corners; all seeded by the frame of "_cur_time" at 24 frames per second.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _sepia;
uniform float _scratches;
uniform float _cur_time;
void main() {
    float f = floor(_cur_time * 24.0);
    vec4 c = qvSource(v_uv);
    float l = qvLuma(c.rgb);
    vec3 sep = vec3(l * 1.07, l * 0.74, l * 0.43) + vec3(0.1, 0.06, 0.02);
    c.rgb = mix(c.rgb, sep, clamp(_sepia, 0.0, 1.0));
    c.rgb *= 0.92 + 0.08 * qvHash(vec2(f, 1.0));
    float x = qvHash(vec2(f, 2.0));
    if (abs(v_uv.x - x) < 0.0015 && qvHash(vec2(f, 3.0)) < _scratches) c.rgb *= 0.6;
    if (qvHash(floor(v_uv * qvRenderSize() / 3.0) + f) > 1.0 - 0.002 * _scratches) c.rgb = vec3(0.1);
    vec2 d = v_uv - 0.5;
    c.rgb *= 1.0 - 0.9 * dot(d, d);
    qv_FragColor = qvEffectOut(clamp(c, 0.0, 1.0), v_uv);
}
