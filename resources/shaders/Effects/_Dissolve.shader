// Dissolve: the layer vanishes where the pattern "_pattern_tex" (its red channel) lies below the
// progress, over a soft band "_softness" wide, with an "_edge_color" rim "_edge_width" wide ahead
// of the band. Progress 0 shows the layer whole, 1 nothing.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _pattern_tex;
uniform float _progress;
uniform float _softness;
uniform float _edge_width;
uniform vec4 _edge_color;
void main() {
    vec4 src = qvSource(v_uv);
    float p = texture(_pattern_tex, v_uv).r;
    float s = max(_softness, 0.001);
    float e = max(_edge_width, 0.0);
    // The threshold runs from below 0 to above 1 so that both ends are exact.
    float t = mix(-s - e, 1.0, clamp(_progress, 0.0, 1.0));
    float keep = smoothstep(t, t + s, p);
    float rim = e > 0.0 ? 1.0 - smoothstep(t + s, t + s + e, p) : 0.0;
    vec3 c = mix(src.rgb, _edge_color.rgb, rim * _edge_color.a * keep);
    qv_FragColor = qvEffectOut(vec4(c, src.a * keep), v_uv);
}
