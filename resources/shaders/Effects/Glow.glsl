// The bloom of the glow effects. Pass 0 keeps what is brighter (in luma) than "_BloomThreshold"
// (x: where the glow starts, y: where it reaches full strength), premultiplied by alpha, at half size;
// pass 1 halves "_BloomTex" with a 4-tap filter; pass 2 up-samples "_BloomTex" with a tent
// "_BloomSpread" texels wide and averages it with the larger level "_HigherMipBloomTex" (so the
// glow never outshines its bright part, however deep the pyramid); pass 3 adds the glow,
// tinted by "_color" and scaled by "_BloomIntensity", to the layer. Where QV_GLOW_KEEP_ALPHA is
// defined the glow stays inside the layer's alpha.
#include "Effects/EffectCommon.glsl"
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _BloomTex;
uniform sampler2D _HigherMipBloomTex;
uniform float _BloomSpread;
uniform vec2 _BloomThreshold;
uniform float _BloomIntensity;
uniform vec4 _color;

#ifdef QV_GLOW_CHANNEL
uniform int _channel;
#endif
// The value the threshold looks at: luma, or with QV_GLOW_CHANNEL the channel "_channel" picks
// (0 red, 1 green, 2 luma, 3 blue).
float qvGlowKey(vec3 c) {
#ifdef QV_GLOW_CHANNEL
    if (_channel == 0) return c.r;
    if (_channel == 1) return c.g;
    if (_channel == 3) return c.b;
#endif
    return qvLuma(c);
}

// 0 below the threshold's start, 1 from its end on.
float qvGlowWeight(vec3 c) {
    float lo = _BloomThreshold.x;
    float hi = max(_BloomThreshold.y, lo + 1e-3);
    return smoothstep(lo, hi, qvGlowKey(c));
}

vec4 qvGlowPresample() {
    vec2 h = _MainTex_TexelSize.xy * 0.5;
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        vec2 o = vec2(k == 1 || k == 3 ? h.x : -h.x, k >= 2 ? h.y : -h.y);
        vec4 c = texture(_MainTex, v_uv + o);
        sum += c.rgb * c.a * qvGlowWeight(c.rgb);
    }
    return vec4(sum * 0.25, 1.0);
}

vec4 qvGlowDownsample() {
    vec2 t = 1.0 / vec2(textureSize(_BloomTex, 0));
    vec3 s = texture(_BloomTex, v_uv + t * vec2(-1.0, -1.0)).rgb + texture(_BloomTex, v_uv + t * vec2(1.0, -1.0)).rgb +
             texture(_BloomTex, v_uv + t * vec2(-1.0, 1.0)).rgb + texture(_BloomTex, v_uv + t * vec2(1.0, 1.0)).rgb;
    return vec4(s * 0.25, 1.0);
}

vec4 qvGlowUpsample() {
    vec2 t = max(_BloomSpread, 0.0) / vec2(textureSize(_BloomTex, 0));
    vec3 s = texture(_BloomTex, v_uv).rgb * 4.0;
    s += (texture(_BloomTex, v_uv + vec2(t.x, 0.0)).rgb + texture(_BloomTex, v_uv - vec2(t.x, 0.0)).rgb +
          texture(_BloomTex, v_uv + vec2(0.0, t.y)).rgb + texture(_BloomTex, v_uv - vec2(0.0, t.y)).rgb) * 2.0;
    s += texture(_BloomTex, v_uv + t).rgb + texture(_BloomTex, v_uv - t).rgb + texture(_BloomTex, v_uv + vec2(t.x, -t.y)).rgb +
         texture(_BloomTex, v_uv + vec2(-t.x, t.y)).rgb;
    return vec4((s / 16.0 + texture(_HigherMipBloomTex, v_uv).rgb) * 0.5, 1.0);
}

vec4 qvGlowComposite() {
    vec4 src = qvSource(v_uv);
    vec3 glow = texture(_BloomTex, v_uv).rgb * _color.rgb * max(_BloomIntensity, 0.0);
#ifdef QV_GLOW_KEEP_ALPHA
    vec4 outc = vec4(clamp(src.rgb + glow, 0.0, 1.0), src.a);
#else
    // The glow also lights the transparent surroundings: premultiplied sum, back to straight alpha.
    vec3 pre = src.rgb * src.a + glow;
    float a = clamp(max(src.a, max(max(pre.r, pre.g), pre.b)), 0.0, 1.0);
    vec4 outc = a > 0.0 ? vec4(clamp(pre / a, 0.0, 1.0), a) : vec4(0.0);
#endif
    return qvEffectOut(outc, v_uv);
}
