// Prepares a layer's picture for tracing: a pixel is opaque when any pixel within "_dilate"
// pixels has alpha above "_dilate_threshold", so thin gaps and ragged edges close up.
#pass 0
#fragment
uniform sampler2D _SourceTex;
uniform vec4 _MainTex_TexelSize;
uniform float _dilate;
uniform float _dilate_threshold;
void main() {
    vec2 texel = 1.0 / vec2(textureSize(_SourceTex, 0));
    int r = int(_dilate);
    float a = 0.0;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            if (x * x + y * y > r * r) continue;
            a = max(a, texture(_SourceTex, v_uv + vec2(x, y) * texel).a);
        }
    qv_FragColor = vec4(1.0, 1.0, 1.0, a > _dilate_threshold ? 1.0 : 0.0);
}
