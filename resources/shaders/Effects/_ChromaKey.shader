// Makes pixels near "_key_color" transparent: colours within "_tolerance" (distance in chroma,
// brightness ignored) go, with a soft ramp of "_softness"; "_spill" pulls the key colour out of
// what remains.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _key_color;
uniform float _tolerance;
uniform float _softness;
uniform float _spill;
vec2 qvChroma(vec3 c) { return vec2(dot(c, vec3(-0.169, -0.331, 0.5)), dot(c, vec3(0.5, -0.419, -0.081))); }
void main() {
    vec4 c = qvSource(v_uv);
    float d = distance(qvChroma(c.rgb), qvChroma(_key_color.rgb));
    float keep = smoothstep(_tolerance, _tolerance + max(_softness, 0.0001), d);
    // Spill: remove the key's share from the remaining colour, as far as the pixel resembles the key.
    vec3 rgb = c.rgb - _key_color.rgb * clamp(_spill, 0.0, 1.0) * (1.0 - keep) * 0.5;
    qv_FragColor = vec4(clamp(rgb, 0.0, 1.0), c.a * keep);
}
