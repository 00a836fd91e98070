// The caustics generator's own material. Pass 0 draws the grid mesh additively: each vertex reads
// element int(z) of "_BufRefract" (five floats: landing offset x, y in cells, height, brightness,
// unused) and moves by its landing offset, so crowded triangles add up to bright lines; with
// _USE_RGB each channel block lights its own colour channel. Pass 1 colours the pattern: light
// "_color1" over the water colour "_color2" shown by "_blend", the channels pulled apart by
// "_OffsetColor" under _USE_RGB.
#keywords _USE_RGB _BRIGHTNESS_ADJ _SAMPLE4
#pass 0 mesh
#state blend One One
#state ztest Always
#state zwrite off
#state cull off
#vertex
layout(std430, binding = 0) buffer _BufRefract { float _BufRefract_data[]; };
uniform int _CalcResUI;
out vec4 v_light;
void main() {
    int e = int(qv_Vertex.z);
    float res = float(max(_CalcResUI, 1));
    vec2 offset = vec2(_BufRefract_data[e * 5], _BufRefract_data[e * 5 + 1]) * 2.0 / res;
    float b = _BufRefract_data[e * 5 + 3];
    int ch = e / (_CalcResUI * _CalcResUI);
#if defined(_USE_RGB)
    v_light = vec4(ch == 0 ? b : 0.0, ch == 1 ? b : 0.0, ch == 2 ? b : 0.0, 1.0);
#else
    v_light = vec4(b, b, b, 1.0);
#endif
    gl_Position = vec4(qv_Vertex.xy + offset, 0.0, 1.0);
}
#fragment
in vec4 v_light;
void main() { qv_FragColor = v_light * 0.5; }
#pass 1 colour
#fragment
uniform sampler2D _MainTex;
uniform vec4 _Offset;
uniform vec4 _OffsetColor;
uniform vec4 _color1;
uniform vec4 _color2;
uniform float _blend;
void main() {
    vec2 uv = v_uv + _Offset.xy;
#if defined(_USE_RGB)
    vec3 light = vec3(texture(_MainTex, uv + _OffsetColor.xy).r, texture(_MainTex, uv).g, texture(_MainTex, uv - _OffsetColor.xy).b);
#else
    vec3 light = texture(_MainTex, uv).rgb;
#endif
    vec3 base = _color2.rgb * clamp(_blend, 0.0, 1.0);
    qv_FragColor = vec4(clamp(base + light * _color1.rgb, 0.0, 1.0), 1.0);
}
