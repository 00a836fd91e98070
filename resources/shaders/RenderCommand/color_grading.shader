// Grades "_SourceTex" through the 3D table "_Lut3D": the colour is log-encoded first when the table
// is indexed in log space ("_lut_space" 0, a baked table) and used as it is for an imported one (1),
// looked up at texel centres ("_Lut3D_Params": 1 / size, size - 1), scaled by "_PostExposure", mixed
// with the source by "_blend" and, with "_use_inner_mask" 1, limited to the alpha of "_Mask".
#pass 0
#fragment
uniform sampler2D _SourceTex;
uniform sampler3D _Lut3D;
uniform sampler2D _Mask;
uniform vec4 _Lut3D_Params;
uniform float _PostExposure;
uniform float _blend;
uniform int _lut_space;
uniform int _use_inner_mask;

vec3 LinearToLogC(vec3 x) {
    vec3 hi = 0.244161 * log(max(5.555556 * x + 0.047996, vec3(1e-10))) / log(10.0) + 0.386036;
    vec3 lo = 5.301883 * x + 0.092819;
    return mix(lo, hi, greaterThan(x, vec3(0.011361)));
}

void main() {
    vec4 src = texture(_SourceTex, v_uv);
    vec3 c = _lut_space == 0 ? LinearToLogC(src.rgb) : src.rgb;
    vec3 uvw = clamp(c, 0.0, 1.0) * _Lut3D_Params.y * _Lut3D_Params.x + 0.5 * _Lut3D_Params.x;
    vec3 graded = texture(_Lut3D, uvw).rgb * _PostExposure;
    vec3 result = mix(src.rgb, graded, _blend);
    if (_use_inner_mask == 1) result = mix(src.rgb, result, texture(_Mask, v_uv).a);
    qv_FragColor = vec4(result, src.a);
}
