// The hue curve: the closed curve "_hslcurve_points" (Bezier segments from one point to the next,
// level control points, the last segment ending a turn on) gives a value per hue; 0.65 is neutral,
// 1 and 0.3 the extremes. By "_hslcurve_mode" the value raises or lowers saturation (0), turns the
// hue (1) or brightens or darkens (2), scaled by "_amount" (1 to 5). "_smooth_gradient" 1 fades the
// change towards grey pixels, whose hue is unsteady; pure greys never change. With "_use_inner_mask" 1 the change is limited
// to the alpha of "_Mask".
#pass 0
#fragment
#include "Include/Hsv.glsl"
uniform sampler2D _SourceTex;
uniform sampler2D _Mask;
uniform vec4 _hslcurve_points[20];
uniform int _hslcurve_segs;
uniform int _hslcurve_mode;
uniform int _smooth_gradient;
uniform float _amount;
uniform int _use_inner_mask;

const float kNeutral = 0.65;

float Bezier(float a, float b, float c, float d, float t) {
    float u = 1.0 - t;
    return a * u * u * u + 3.0 * b * u * u * t + 3.0 * c * u * t * t + d * t * t * t;
}

// The segment's y where its x equals h (x rises along every segment, so halving finds t).
float SegmentAt(vec4 a, vec4 b, float h) {
    float x = clamp(h, a.x, b.x);
    float lo = 0.0, hi = 1.0;
    for (int k = 0; k < 20; ++k) {
        float mid = 0.5 * (lo + hi);
        if (Bezier(a.x, a.z, b.z, b.x, mid) < x) lo = mid;
        else hi = mid;
    }
    return Bezier(a.y, a.w, b.w, b.y, 0.5 * (lo + hi));
}

float CurveAt(float hue) {
    int n = min(_hslcurve_segs, 10);
    if (n <= 0) return kNeutral;
    // The curve runs from the first point once around the circle.
    float h = hue < _hslcurve_points[0].x ? hue + 1.0 : hue;
    for (int i = 0; i < n; ++i) {
        vec4 a = _hslcurve_points[2 * i];
        vec4 b = _hslcurve_points[2 * i + 1];
        if (h <= b.x || i == n - 1) return SegmentAt(a, b, h);
    }
    return kNeutral;
}

void main() {
    vec4 src = texture(_SourceTex, v_uv);
    vec3 hsv = qvRgbToHsv(clamp(src.rgb, 0.0, 1.0));
    float d = clamp((CurveAt(hsv.x) - kNeutral) / (1.0 - kNeutral), -1.0, 1.0);
    // Older projects send no amount; the control's range bounds whatever the global holds.
    float amount = clamp(_amount, 1.0, 5.0);
    // Pure greys have no hue (theirs reads as red): they keep their level.
    float weight = _smooth_gradient == 1 ? smoothstep(0.0, 0.3, hsv.y) : step(0.002, hsv.y);
    vec3 graded = hsv;
    if (_hslcurve_mode == 1) {
        graded.x = fract(hsv.x + d * amount / 6.0 + 1.0);
    } else if (_hslcurve_mode == 2) {
        graded.z = mix(hsv.z, clamp(hsv.z * (1.0 + d * amount), 0.0, 1.0), weight);
    } else {
        graded.y = mix(hsv.y, clamp(hsv.y * (1.0 + d * amount), 0.0, 1.0), weight);
    }
    vec3 result = qvHsvToRgb(graded);
    if (_use_inner_mask == 1) result = mix(src.rgb, result, texture(_Mask, v_uv).a);
    qv_FragColor = vec4(result, src.a);
}
