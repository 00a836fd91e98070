// Unsharp mask: the layer pushed away from its blurred copy "_bluredTex" by "_amount".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _bluredTex;
uniform float _amount;
void main() {
    vec4 c = qvSource(v_uv);
    vec4 b = texture(_bluredTex, v_uv);
    vec3 sharp = clamp(c.rgb + (c.rgb - b.rgb) * max(_amount, 0.0), 0.0, 1.0);
    qv_FragColor = qvEffectOut(vec4(sharp, c.a), v_uv);
}
