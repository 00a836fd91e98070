// Soft glow: the blurred layer "_bluredTex" screened over the sharp one by "_amount".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _bluredTex;
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    vec4 b = texture(_bluredTex, v_uv);
    vec3 screen = 1.0 - (1.0 - c.rgb) * (1.0 - b.rgb);
    qv_FragColor = qvEffectOut(vec4(mix(c.rgb, screen, clamp(_amount, 0.0, 1.0)), max(c.a, b.a * _amount)), v_uv);
}
