// RGB radial streaks. Pass 0 advances the state: the previous state "_prev_buffer" pushed away
// from "_center" by "_frequency" (red a full step, green 0.6 of it, blue 0.3), faded by "_decay",
// and the layer's bright parts ("_SourceTex", premultiplied) laid in. Pass 1 lays the state
// "_rgb_map" over the layer, lightening by "_blend".
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _prev_buffer;
uniform sampler2D _rgb_map;
uniform vec2 _center;
uniform float _frequency;
uniform float _decay;
uniform float _blend;
#pass 0 advance
#fragment
void main() {
    vec2 d = v_uv - _center;
    vec3 k = vec3(1.0, 0.6, 0.3) * clamp(_frequency, 0.0, 0.5);
    vec3 prev = vec3(texture(_prev_buffer, _center + d * (1.0 - k.r)).r, texture(_prev_buffer, _center + d * (1.0 - k.g)).g,
                     texture(_prev_buffer, _center + d * (1.0 - k.b)).b);
    vec4 src = qvSource(v_uv);
    vec3 c = max(prev * clamp(_decay, 0.0, 1.0), src.rgb * src.a);
    qv_FragColor = vec4(c, max(max(c.r, c.g), c.b));
}
#pass 1 out
#fragment
void main() {
    vec4 src = qvSource(v_uv);
    vec4 map = texture(_rgb_map, v_uv);
    float b = clamp(_blend, 0.0, 1.0);
    vec3 pre = mix(src.rgb * src.a, max(src.rgb * src.a, map.rgb), b);
    float a = max(src.a, map.a * b);
    qv_FragColor = qvEffectOut(a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0), v_uv);
}
