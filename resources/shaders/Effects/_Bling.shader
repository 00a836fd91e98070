// Sparkle highlights: pass 0 marks, at the highlight buffer's size, the pixels that are the
// brightest of their 5 x 5 neighbourhood (two texels apart) and brighter than "_threshold", thinned to "_density" of
// them by a fixed hash; colour the pixel's, alpha the strength (how far above the threshold).
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform sampler2D _MainTex;
uniform float _threshold;
uniform float _density;
void main() {
    vec2 texel = vec2(abs(dFdx(v_uv.x)), abs(dFdy(v_uv.y))); // one highlight-buffer pixel
    vec4 c = texture(_MainTex, v_uv);
    float l = qvLuma(c.rgb) * c.a;
    bool peak = l > _threshold;
    for (int y = -2; y <= 2 && peak; ++y)
        for (int x = -2; x <= 2; ++x) {
            if (x == 0 && y == 0) continue;
            vec4 n = texture(_MainTex, v_uv + vec2(x, y) * texel * 2.0);
            float nl = qvLuma(n.rgb) * n.a;
            // On a flat highlight only its first pixel (bottom left) counts.
            if (nl > l + 1e-3 || (nl > l - 1e-3 && (y < 0 || (y == 0 && x < 0)))) { peak = false; break; }
        }
    float keep = step(qvHash(floor(v_uv / texel * 0.5)), clamp(_density, 0.0, 1.0));
    float strength = peak ? keep * clamp((l - _threshold) / max(1.0 - _threshold, 1e-3), 0.06, 1.0) : 0.0;
    qv_FragColor = vec4(c.rgb, strength);
}
