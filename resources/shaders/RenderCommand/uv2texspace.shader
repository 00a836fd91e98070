// A canvas-space picture ("_tex_source", canvas UV, y up) resampled into the pixel space of a
// layer's media frame: the target is laid out like a decoded frame (first row the top one), the
// picture fitted into the canvas as "_tex_size" (fractions of the canvas) and turned by
// "_tex_rotation" degrees, the inverse of the tracking record's map from canvas to frame pixels.
#pass 0
#fragment
uniform sampler2D _tex_source;
uniform vec4 _tex_size;
uniform int _tex_rotation;
void main() {
    vec2 p = vec2(v_uv.x, 1.0 - v_uv.y);
    int rot = ((_tex_rotation % 360) + 360) % 360;
    if (rot == 90) p = vec2(p.y, 1.0 - p.x);
    else if (rot == 180) p = 1.0 - p;
    else if (rot == 270) p = vec2(1.0 - p.y, p.x);
    vec2 size = vec2(_tex_size.x != 0.0 ? _tex_size.x : 1.0, _tex_size.y != 0.0 ? _tex_size.y : 1.0);
    vec2 uv = (p - 0.5) * size + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) qv_FragColor = vec4(0.0);
    else qv_FragColor = texture(_tex_source, uv);
}
