// Frosted glass: the picture scattered by noise of "_amount" render pixels, whitened at the edges
// of the frame by "_rim".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform float _amount;
uniform float _rim;
void main() {
    vec2 n = vec2(qvHash(v_uv * 517.0), qvHash(v_uv * 733.0 + 3.1)) - 0.5;
    vec4 c = qvSourceClamped(v_uv + n * _amount * qvTexel());
    vec2 d = abs(v_uv - 0.5) * 2.0;
    float rim = smoothstep(0.5, 1.0, max(d.x, d.y)) * clamp(_rim, 0.0, 1.0) * (0.6 + 0.4 * qvFbm(v_uv * 12.0));
    c.rgb = mix(c.rgb, vec3(0.92, 0.96, 1.0), rim);
    qv_FragColor = qvEffectOut(c, v_uv);
}
