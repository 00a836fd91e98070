// Saber edge: a glow of "_color" from the blurred layer "_bluredTex" (its alpha, scaled by
// "_intensity") around a core made white-hot where the layer is opaque. "_blend_mode" 0 adds the
// glow over the layer, 1 writes the glow alone (the effect lays the layer over it), 2 screens it.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _bluredTex;
uniform vec4 _color;
uniform float _intensity;
uniform float _core;
uniform int _blend_mode;
void main() {
    vec4 src = qvSource(v_uv);
    float halo = clamp(texture(_bluredTex, v_uv).a * max(_intensity, 0.0), 0.0, 1.0);
    halo *= 1.0 - 0.85 * src.a; // the glow lies around the blade, not over it
    vec3 glow = _color.rgb * halo;
    vec4 outc;
    if (_blend_mode == 1) {
        outc = vec4(_color.rgb, halo);
    } else {
        vec3 core = mix(src.rgb, vec3(1.0), clamp(_core, 0.0, 1.0) * src.a);
        vec3 base = core * src.a;
        vec3 pre = _blend_mode == 2 ? 1.0 - (1.0 - base) * (1.0 - glow) : base + glow;
        float a = clamp(max(src.a, halo), 0.0, 1.0);
        outc = a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0);
    }
    qv_FragColor = qvEffectOut(outc, v_uv);
}
