// The colour key of a layer: keeps the pixels of "_SourceTex" whose hue, saturation and value lie in
// "_h_range", "_s_range" and "_l_range" (the others when "_invert" is 1) and makes the rest transparent.
#pass 0
#fragment
#include "Shapes/color_key.glsl"
uniform sampler2D _SourceTex;
uniform vec4 _h_range;
uniform vec4 _s_range;
uniform vec4 _l_range;
uniform int _invert;
void main() {
    vec4 c = texture(_SourceTex, v_uv);
    vec3 hsv = qvRgbToHsv(c.rgb);
    float k = qvInRange(hsv.x, _h_range, true) * qvInRange(hsv.y, _s_range, false) * qvInRange(hsv.z, _l_range, false);
    if (_invert == 1) k = 1.0 - k;
    qv_FragColor = vec4(c.rgb, c.a * k);
}
