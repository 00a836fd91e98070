// Star glow: the bright part (pass 1), one smear step along "_offset" (pass 2, eight per
// direction, each step reaching twice as far as the one before), the streak added onto the others
// (pass 3) and the streaks screened over the layer (pass 4). "_quality" is the taps per step (2 to 4).
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _MainTex;
uniform sampler2D _blur_tex;
uniform sampler2D _composite_tex;
uniform vec4 _offset;
uniform int _iteration;
uniform int _quality;
uniform float _attenuation;
uniform float _threshold;
uniform float _intensity;
uniform vec4 _color;
#pass 0
#fragment
void main() { qv_FragColor = qvSource(v_uv); }
#pass 1 bright
#fragment
void main() {
    vec4 c = texture(_MainTex, v_uv);
    float l = qvLuma(c.rgb) * c.a;
    float k = smoothstep(_threshold, min(_threshold + 0.1, 1.0), l);
    qv_FragColor = vec4(c.rgb * k, k);
}
#pass 2 smear
#fragment
// Step j reaches 2^(j-1) texels per tap, so eight steps of taps 0..3 cover every distance up to
// 765 texels once; keeping the strongest tap, weighed by "_attenuation" per texel, draws a thin
// streak that fades with distance instead of diluting the light.
void main() {
    vec2 texel = 1.0 / vec2(textureSize(_blur_tex, 0));
    float reach = exp2(float(clamp(_iteration, 1, 8) - 1));
    int taps = clamp(_quality, 2, 4);
    vec4 best = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= taps) break;
        float d = reach * float(i);
        best = max(best, texture(_blur_tex, v_uv + _offset.xy * texel * d) * pow(max(_attenuation, 0.0), d));
    }
    qv_FragColor = best;
}
#pass 3 add
#state blend One One One One
#fragment
void main() { qv_FragColor = texture(_blur_tex, v_uv); }
#pass 4 composite
#fragment
void main() {
    vec4 c = qvSource(v_uv);
    vec4 s = texture(_composite_tex, v_uv) * max(_intensity, 0.0);
    vec3 glow = s.rgb * (_color.a > 0.0 ? _color.rgb : vec3(1.0));
    vec3 rgb = 1.0 - (1.0 - c.rgb * c.a) * (1.0 - clamp(glow, 0.0, 1.0));
    float a = max(c.a, clamp(qvLuma(glow), 0.0, 1.0));
    qv_FragColor = qvEffectOut(vec4(a > 0.0 ? rgb / a : vec3(0.0), a), v_uv);
}
