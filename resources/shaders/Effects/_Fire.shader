// Flames rising from the layer's shape: noise flowing up with "_cur_time", shaped by the alpha
// below each pixel, "_height" of the frame tall, in fire colours by "_intensity".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _height;
uniform float _intensity;
uniform float _cur_time;
void main() {
    float h = max(_height, 0.01);
    float fuel = 0.0;
    for (int i = 0; i < 8; ++i) fuel = max(fuel, qvSourceClamped(v_uv - vec2(0.0, h * float(i) / 8.0)).a * (1.0 - float(i) / 8.0));
    vec2 p = v_uv * vec2(qvAspect(), 1.0) * 6.0 - vec2(0.0, _cur_time * 2.0);
    float n = qvFbm(p);
    float flame = clamp(fuel * (n * 1.6 - 0.3) * _intensity, 0.0, 1.0);
    vec3 fire = mix(vec3(0.8, 0.1, 0.0), mix(vec3(1.0, 0.6, 0.0), vec3(1.0, 1.0, 0.7), flame), flame);
    vec4 src = qvSource(v_uv);
    qv_FragColor = qvEffectOut(qvOver(src, vec4(fire, flame)), v_uv);
}
