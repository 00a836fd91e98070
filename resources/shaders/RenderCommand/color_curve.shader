// RGB curves: every channel of "_SourceTex" goes through the master curve and then through its own
// curve (four-point segments at the curve panel's hardness 3; a curve without segments leaves the
// level as it is). With "_use_inner_mask" 1 the change is limited to the alpha of "_Mask".
#pass 0
#fragment
#include "Include/ColourCurve.glsl"
uniform sampler2D _SourceTex;
uniform sampler2D _Mask;
uniform vec4 _colorcurve_points[40];
uniform vec4 _colorcurve_points_r[40];
uniform vec4 _colorcurve_points_g[40];
uniform vec4 _colorcurve_points_b[40];
uniform int _colorcurve_segs;
uniform int _colorcurve_segs_r;
uniform int _colorcurve_segs_g;
uniform int _colorcurve_segs_b;
uniform int _use_inner_mask;

const float kRgbCurveHardness = 3.0;

float Level(vec4 pts[40], int segs, float x) { return clamp(qvEvalCurve(pts, segs, x, kRgbCurveHardness, x), 0.0, 1.0); }

void main() {
    vec4 src = texture(_SourceTex, v_uv);
    vec3 c = clamp(src.rgb, 0.0, 1.0);
    c = vec3(Level(_colorcurve_points, _colorcurve_segs, c.r), Level(_colorcurve_points, _colorcurve_segs, c.g),
             Level(_colorcurve_points, _colorcurve_segs, c.b));
    c = vec3(Level(_colorcurve_points_r, _colorcurve_segs_r, c.r), Level(_colorcurve_points_g, _colorcurve_segs_g, c.g),
             Level(_colorcurve_points_b, _colorcurve_segs_b, c.b));
    vec3 result = c;
    if (_use_inner_mask == 1) result = mix(src.rgb, result, texture(_Mask, v_uv).a);
    qv_FragColor = vec4(result, src.a);
}
