// The media picture of a layer fitted into the canvas: "_tex_source" inside a centred rectangle of
// "_tex_size" (fractions of the canvas), cropped horizontally to ["_start_pos", "_end_pos"] and
// moved vertically by "_crop_offset", turned by "_tex_rotation" degrees (0, 90, 180, 270).
// "_link_broken" 1 draws the broken-link picture (a magenta and black checker). Media pictures are
// stored top row first (as decoded), so the picture is sampled upside down.
uniform sampler2D _tex_source;
uniform vec4 _tex_size;
uniform int _link_broken;
uniform float _start_pos;
uniform float _end_pos;
uniform float _crop_offset;
uniform int _tex_rotation;

vec4 qvBrokenLink(vec2 uv) {
    vec2 cell = floor(uv * 8.0);
    return mod(cell.x + cell.y, 2.0) < 1.0 ? vec4(1.0, 0.0, 1.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}

// The picture's rectangle in canvas fractions.
vec2 qvTexSize() { return vec2(_tex_size.x > 0.0 ? _tex_size.x : 1.0, _tex_size.y > 0.0 ? _tex_size.y : 1.0); }

// The point of the stored frame shown at the canvas point uv, and that point in a picture made
// from the upright frame (segmentation masks of frames turned by 90 or 270 degrees); false outside
// the picture.
bool qvTexSourcePoint(vec2 uv, out vec2 point, out vec2 uprightPoint) {
    vec2 p = (uv - 0.5) / qvTexSize() + 0.5;
    point = vec2(0.0);
    uprightPoint = vec2(0.0);
    if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return false;
    float start = _start_pos;
    float span = _end_pos - _start_pos;
    if (span <= 0.0) { start = 0.0; span = 1.0; }
    int rot = ((_tex_rotation % 360) + 360) % 360;
    uprightPoint = vec2(p.x, 1.0 - p.y);
    // The stored frame is unrotated: map the shown point back into it (the frame is shown turned
    // clockwise, so its top left corner shows at the top right for 90).
    if (rot == 90) p = vec2(1.0 - p.y, p.x);
    else if (rot == 180) p = vec2(1.0 - p.x, 1.0 - p.y);
    else if (rot == 270) p = vec2(p.y, 1.0 - p.x);
    p.x = start + p.x * span;
    p.y = 1.0 - (p.y + _crop_offset);
    point = clamp(p, 0.0, 1.0);
    if (rot != 90 && rot != 270) uprightPoint = point;
    return true;
}

// The segmentation mask of the layer ("_has_sam2_mask" 1, "_sam2_state" 1 or 2): "_sam2_mask" holds
// the blurred mask in the stored frame's layout; "_sam2_dilate" lowers the level that counts as
// inside, "_sam2_invert" 1 keeps the outside. The kept part is tinted by "_sam2_color_channel"
// (0 red, 1 green, 2 blue, 3 none) and outlined while the mask is edited or tracked (state 1).
uniform int _has_sam2_mask;
uniform int _sam2_state;
uniform sampler2D _sam2_mask;
uniform float _sam2_dilate;
uniform int _sam2_invert;
uniform int _sam2_color_channel;
uniform vec4 _sam2_outline_color;
uniform float _sam2_outline;

vec4 qvSam2Mask(vec4 c, vec2 point) {
    if (_has_sam2_mask != 1 || _sam2_state == 0) return c;
    float m = texture(_sam2_mask, point).r;
    float level = 0.5 * (1.0 - clamp(_sam2_dilate, 0.0, 1.0));
    float keep = clamp((m - level) * 10.0 + 0.5, 0.0, 1.0);
    if (_sam2_invert == 1) keep = 1.0 - keep;
    if (_sam2_state == 1) {
        if (_sam2_color_channel >= 0 && _sam2_color_channel < 3) {
            vec3 tint = vec3(0.0);
            tint[_sam2_color_channel] = 1.0;
            c.rgb = mix(c.rgb, tint, 0.3);
        }
        if (_sam2_outline > 0.0 && abs(m - level) < _sam2_outline * 0.2) c = vec4(_sam2_outline_color.rgb, 1.0);
    }
    c.a *= keep;
    return c;
}

#ifdef _CAMERA_TRACKER_MASK
// The camera tracker's masking shape while it is edited ("_has_camera_tracker_mask" 1):
// "_camera_tracker_mask" holds it in the stored frame's layout, white where the solve leaves the
// footage out; that part is tinted red.
uniform int _has_camera_tracker_mask;
uniform sampler2D _camera_tracker_mask;

vec4 qvCameraTrackerMask(vec4 c, vec2 point) {
    if (_has_camera_tracker_mask != 1) return c;
    float m = texture(_camera_tracker_mask, point).a;
    c.rgb = mix(c.rgb, vec3(1.0, 0.1, 0.1) * c.a, 0.45 * m);
    return c;
}
#endif

vec4 qvTexSource(vec2 uv) {
    if (_link_broken == 1) return qvBrokenLink(uv);
    vec2 point, uprightPoint;
    if (!qvTexSourcePoint(uv, point, uprightPoint)) return vec4(0.0);
#ifdef _CAMERA_TRACKER_MASK
    return qvSam2Mask(qvCameraTrackerMask(texture(_tex_source, point), point), uprightPoint);
#else
    return qvSam2Mask(texture(_tex_source, point), uprightPoint);
#endif
}
