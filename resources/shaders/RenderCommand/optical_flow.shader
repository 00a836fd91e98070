// The GPU coarse-to-fine optical flow and what is made from it. A flow texel holds the shift
// (x, y) in texture coordinates that carries a point of frame A to its place in frame B.
// Pass 0: grey level of "_MainTex". Pass 1: "_MainTex" resampled to the target's size. Pass 5:
// "_MainTex" filtered down to the target's smaller size.
// Pass 6: the linearisation of frame B's grey levels "_B" about the flow "_Flow0" against A's
// "_A" (gradient and difference). Pass 2: one Jacobi step of the linearised smoothness-regularised
// flow ("_Lin" that linearisation, "_Flow0" the flow it is about, "_Flow" the current estimate,
// "_Size" = (w, h, 1/w, 1/h), "_Alpha2" the squared smoothness weight). Pass 3: the frame at "_T" between "_A" and "_B"
// along "_Flow". Pass 4: "_MainTex" averaged along "_Flow" over "_Length" (in flow lengths),
// backward ("_Direction" 0) or forward (1), with "_Dispersion" spreading the samples.
#common
uniform vec4 _Size;
#pass 0
#fragment
uniform sampler2D _MainTex;
void main() {
    vec3 c = texture(_MainTex, v_uv).rgb;
    qv_FragColor = vec4(dot(c, vec3(0.299, 0.587, 0.114)), 0.0, 0.0, 1.0);
}
#pass 1
#fragment
uniform sampler2D _MainTex;
void main() { qv_FragColor = texture(_MainTex, v_uv); }
#pass 2
#fragment
uniform sampler2D _Lin;
uniform sampler2D _Flow0;
uniform sampler2D _Flow;
uniform float _Alpha2;
void main() {
    vec2 px = _Size.zw;
    // In pixels from here on.
    vec2 f0 = texture(_Flow0, v_uv).xy * _Size.xy;
    vec2 bar = (texture(_Flow, v_uv + vec2(px.x, 0.0)).xy + texture(_Flow, v_uv - vec2(px.x, 0.0)).xy +
                texture(_Flow, v_uv + vec2(0.0, px.y)).xy + texture(_Flow, v_uv - vec2(0.0, px.y)).xy) *
               0.25 * _Size.xy;
    vec3 lin = texture(_Lin, v_uv).xyz; // (ix, iy, it) about f0
    vec2 d = bar - f0;
    float num = lin.x * d.x + lin.y * d.y + lin.z;
    vec2 f = bar - lin.xy * num / (_Alpha2 + dot(lin.xy, lin.xy));
    // The linearisation holds within a pixel or so: a larger step waits for the next one.
    f = f0 + clamp(f - f0, vec2(-1.0), vec2(1.0));
    qv_FragColor = vec4(f * px, 0.0, 1.0);
}
#pass 3
#fragment
uniform sampler2D _A;
uniform sampler2D _B;
uniform sampler2D _Flow;
uniform float _T;
void main() {
    vec2 f = texture(_Flow, v_uv).xy;
    vec4 a = texture(_A, v_uv - _T * f);
    vec4 b = texture(_B, v_uv + (1.0 - _T) * f);
    qv_FragColor = mix(a, b, _T);
}
#pass 4
#fragment
uniform sampler2D _MainTex;
uniform sampler2D _Flow;
uniform float _Length;
uniform float _Dispersion;
uniform int _Direction;
void main() {
    // The picture at a point shifted by -flow x s is the scene s frames later (the pattern moves
    // with the flow), at +flow x s the scene s frames earlier: backward trails show the past.
    vec2 f = texture(_Flow, v_uv).xy * _Length * (_Direction == 1 ? -1.0 : 1.0);
    const int n = 16;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = 0; i < n; ++i) {
        float s = float(i) / float(n - 1);
        // Dispersion weighs the far samples up: 0 fades the trail out, 1 spreads it evenly.
        float w = mix(1.0 - s, 1.0, clamp(_Dispersion, 0.0, 1.0)) + 1e-3;
        sum += texture(_MainTex, v_uv + f * s) * w;
        weights += w;
    }
    qv_FragColor = sum / weights;
}
#pass 5
#fragment
uniform sampler2D _MainTex;
void main() {
    // Half size with a 4 x 4 tent: four bilinear taps a source texel off the centre, so the
    // coarse levels do not alias fine texture into false motion.
    vec2 s = 1.0 / vec2(textureSize(_MainTex, 0));
    qv_FragColor = 0.25 * (texture(_MainTex, v_uv + vec2(-s.x, -s.y)) + texture(_MainTex, v_uv + vec2(s.x, -s.y)) +
                           texture(_MainTex, v_uv + vec2(-s.x, s.y)) + texture(_MainTex, v_uv + vec2(s.x, s.y)));
}
#pass 6
#fragment
uniform sampler2D _A;
uniform sampler2D _B;
uniform sampler2D _Flow0;
void main() {
    // B's gradient and the difference to A where "_Flow0" carries each point, once per
    // linearisation.
    vec2 px = _Size.zw;
    vec2 at = v_uv + texture(_Flow0, v_uv).xy;
    float ix = 0.5 * (texture(_B, at + vec2(px.x, 0.0)).r - texture(_B, at - vec2(px.x, 0.0)).r);
    float iy = 0.5 * (texture(_B, at + vec2(0.0, px.y)).r - texture(_B, at - vec2(0.0, px.y)).r);
    // Outside B the data term says nothing: the smoothness term alone fills in.
    bool inside = at.x >= 0.0 && at.y >= 0.0 && at.x <= 1.0 && at.y <= 1.0;
    float it = texture(_B, at).r - texture(_A, v_uv).r;
    qv_FragColor = inside ? vec4(ix, iy, it, 1.0) : vec4(0.0);
}
