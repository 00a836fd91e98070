// Clean-up of a keyed image: passes 0 and 1 blur it across and then down with the 25-tap kernel
// "_kernel" (sum "_z") spread by "_blur_amount" pixels of "_resolution"; pass 2 removes specks,
// clearing pixels whose neighbourhood of "_denoise_radius" pixels is mostly empty by more than
// "_denoise_threshold"; pass 3 paints the kept pixels in "_fill_color".
#pass 0 across
#fragment
uniform sampler2D _SourceTex;
uniform float _kernel[25];
uniform float _z;
uniform float _blur_amount;
uniform vec4 _resolution;
void main() {
    vec2 step = vec2(_blur_amount / max(_resolution.x, 1.0), 0.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i) sum += _kernel[i] * texture(_SourceTex, v_uv + float(i - 12) * step);
    qv_FragColor = _z > 0.0 ? sum / _z : texture(_SourceTex, v_uv);
}
#pass 1 down
#fragment
uniform sampler2D gaussian_buffer;
uniform float _kernel[25];
uniform float _z;
uniform float _blur_amount;
uniform vec4 _resolution;
void main() {
    vec2 step = vec2(0.0, _blur_amount / max(_resolution.y, 1.0));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i) sum += _kernel[i] * texture(gaussian_buffer, v_uv + float(i - 12) * step);
    qv_FragColor = _z > 0.0 ? sum / _z : texture(gaussian_buffer, v_uv);
}
#pass 2 denoise
#fragment
uniform sampler2D _SourceTex;
uniform float _denoise_threshold;
uniform float _denoise_radius;
void main() {
    vec4 c = texture(_SourceTex, v_uv);
    vec2 texel = 1.0 / vec2(textureSize(_SourceTex, 0));
    float kept = 0.0, n = 0.0;
    int r = int(clamp(_denoise_radius, 0.0, 8.0));
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            kept += texture(_SourceTex, v_uv + vec2(float(x), float(y)) * texel).a;
            n += 1.0;
        }
    qv_FragColor = kept / max(n, 1.0) < _denoise_threshold ? vec4(c.rgb, 0.0) : c;
}
#pass 3 fill
#fragment
uniform sampler2D _SourceTex;
uniform vec4 _fill_color;
void main() {
    vec4 c = texture(_SourceTex, v_uv);
    qv_FragColor = vec4(_fill_color.rgb, c.a * _fill_color.a);
}
