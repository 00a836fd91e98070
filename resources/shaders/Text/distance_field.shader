// Signed-distance text: the atlas "_MainTex" holds 0.5 on the outline and spans "_GradientScale"
// atlas pixels each way. Face, outline, drop shadow (underlay), glow and a light bevel are drawn
// from that one field; colours are straight (not premultiplied). Render state comes from the
// material ("_SrcFactor", "_DstFactor", "_ZTest").
#state blend [_SrcFactor] [_DstFactor] One OneMinusSrcAlpha
#state ztest [_ZTest]
#state zwrite off
#state cull off
#pass 0
#vertex
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = qv_UV;
    v_color = qv_Color;
    gl_Position = qv_MatrixVP * qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
}
#fragment
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform sampler2D _source_rt;
uniform vec4 _ScreenParams;
uniform float _GradientScale;
uniform float _TextureWidth;
uniform float _TextureHeight;
uniform float _WeightBold;
uniform vec4 _FaceColor;
uniform float _FaceDilate;
uniform int _fill_texture;
uniform float _OutlineWidth;
uniform float _OutlineSoftness;
uniform vec4 _OutlineColor;
uniform int _enable_shadow;
uniform vec4 _UnderlayColor;
uniform float _UnderlayOffsetX;
uniform float _UnderlayOffsetY;
uniform float _UnderlayDilate;
uniform float _UnderlaySoftness;
uniform int _enable_glow;
uniform vec4 _GlowColor;
uniform float _GlowOffset;
uniform float _GlowInner;
uniform float _GlowOuter;
uniform float _GlowPower;
uniform int _enable_bevel;
uniform int _ShaderFlags;
uniform float _Bevel;
uniform float _BevelOffset;
uniform float _BevelWidth;
uniform float _BevelRoundness;
uniform float _LightAngle;
uniform vec4 _SpecularColor;
uniform float _SpecularPower;
uniform float _Reflectivity;
uniform float _Diffuse;
uniform float _Ambient;

// Distance from the outline in atlas pixels, positive inside.
float Distance(vec2 uv) { return (texture(_MainTex, uv).r - 0.5) * 2.0 * max(_GradientScale, 1.0); }

float Coverage(float d, float aa, float soft) {
    float w = aa + soft;
    return clamp(d / max(w, 1e-4) + 0.5, 0.0, 1.0);
}

vec4 Over(vec4 top, vec4 bottom) {
    float a = top.a + bottom.a * (1.0 - top.a);
    vec3 c = a > 0.0 ? (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a : vec3(0.0);
    return vec4(c, a);
}

void main() {
    float pad = max(_GradientScale, 1.0);
    float d = Distance(v_uv) + (_FaceDilate + 0.25 * _WeightBold) * pad * 0.5;
    float aa = max(fwidth(d), 1e-3);

    vec4 face = v_color * _FaceColor;
    if (_fill_texture == 1) face *= texture(_source_rt, gl_FragCoord.xy / max(_ScreenParams.xy, vec2(1.0)));

    if (_enable_bevel != 0) {
        // Height from the distance field; its slope lights the face.
        float w = max(abs(_BevelWidth), 0.01) * pad;
        float h = clamp((d - _BevelOffset * pad) / w, 0.0, 1.0);
        if (_ShaderFlags == 1) h = 1.0 - abs(2.0 * h - 1.0);
        h = mix(h, sqrt(h), _BevelRoundness);
        vec3 n = normalize(vec3(-dFdx(h) * _Bevel * 4.0, -dFdy(h) * _Bevel * 4.0, 1.0));
        vec3 l = normalize(vec3(cos(_LightAngle), sin(_LightAngle), 1.0));
        float diffuse = mix(1.0, max(dot(n, l), 0.0), _Diffuse);
        float specular = pow(max(dot(reflect(-l, n), vec3(0.0, 0.0, 1.0)), 0.0), _Reflectivity) * _SpecularPower * 0.25;
        face.rgb = face.rgb * mix(1.0, diffuse, 1.0 - _Ambient * 0.5) + _SpecularColor.rgb * specular;
    }

    float ow = _OutlineWidth * pad * 0.5;
    float faceCov = Coverage(d - ow * 0.5, aa, 0.0);
    float outlineCov = Coverage(d + ow * 0.5, aa, _OutlineSoftness * pad * 0.5);
    vec4 result = vec4(face.rgb, face.a * faceCov);
    if (ow > 0.0) result = Over(result, vec4(_OutlineColor.rgb, _OutlineColor.a * outlineCov));

    if (_enable_glow != 0) {
        float t = d / pad - _GlowOffset;
        float g = t >= 0.0 ? 1.0 - clamp(t / max(_GlowInner, 1e-3), 0.0, 1.0)
                           : 1.0 - clamp(-t / max(_GlowOuter, 1e-3), 0.0, 1.0);
        g = pow(g, mix(4.0, 0.5, _GlowPower));
        result = Over(result, vec4(_GlowColor.rgb, _GlowColor.a * g));
    }

    if (_enable_shadow != 0) {
        vec2 offset = vec2(_UnderlayOffsetX, _UnderlayOffsetY) * pad / vec2(max(_TextureWidth, 1.0), max(_TextureHeight, 1.0));
        float du = Distance(v_uv - offset) + _UnderlayDilate * pad * 0.5;
        float cov = Coverage(du, aa, _UnderlaySoftness * pad);
        result = Over(result, vec4(_UnderlayColor.rgb, _UnderlayColor.a * cov));
    }
    if (result.a <= 0.0) discard;
    qv_FragColor = result;
}
