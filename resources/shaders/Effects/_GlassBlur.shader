// Glass blur: the layer "_OriTex" mixed towards its four blur levels by "_amount", the coarser
// levels weighing more as "_frost" rises.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _OriTex;
uniform sampler2D _GrabBlurTexture_0;
uniform sampler2D _GrabBlurTexture_1;
uniform sampler2D _GrabBlurTexture_2;
uniform sampler2D _GrabBlurTexture_3;
uniform float _amount;
uniform float _frost;
void main() {
    float f = clamp(_frost, 0.0, 1.0);
    vec4 w = normalize(vec4(1.0 - f, 0.5, 0.25 + 0.5 * f, f) + 1e-4);
    w /= dot(w, vec4(1.0));
    vec4 b = texture(_GrabBlurTexture_0, v_uv) * w.x + texture(_GrabBlurTexture_1, v_uv) * w.y +
             texture(_GrabBlurTexture_2, v_uv) * w.z + texture(_GrabBlurTexture_3, v_uv) * w.w;
    qv_FragColor = qvEffectOut(mix(texture(_OriTex, v_uv), b, clamp(_amount, 0.0, 1.0)), v_uv);
}
