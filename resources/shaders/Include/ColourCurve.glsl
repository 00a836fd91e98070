// The four-point curve of the colour props. A curve is an array of segments, two vectors each:
// (previous.xy, start.xy) and (end.xy, next.xy); a neighbour equal to its end point means none.

float qvCurveSlope(float dy, float dx) { return abs(dx) < 1e-6 ? 0.0 : dy / dx; }

// One segment: a cubic in y over a straight run in x, its inner control points along the tangents
// towards the neighbours; larger hardness flattens the ends.
float qvCurveSegmentY(vec4 a, vec4 b, float x, float hardness) {
    vec2 p1 = a.xy, p2 = a.zw, p3 = b.xy, p4 = b.zw;
    float x0 = p2.x, y0 = p2.y, x3 = p3.x, y3 = p3.y;
    float dx = x3 - x0, dy = y3 - y0;
    bool noPrev = dot(p1 - p2, p1 - p2) < 1e-10;
    bool noNext = dot(p3 - p4, p3 - p4) < 1e-10;
    float y1, y2;
    if (noPrev && noNext) {
        y1 = y0 + dy / 3.0;
        y2 = y0 + 2.0 * dy / 3.0;
    } else if (noPrev) {
        y2 = y3 - qvCurveSlope(p4.y - y0, p4.x - x0) * dx / hardness;
        y1 = y0 + (y2 - y0) / 2.0;
    } else if (noNext) {
        y1 = y0 + qvCurveSlope(y3 - p1.y, x3 - p1.x) * dx / hardness;
        y2 = y3 + (y1 - y3) / 2.0;
    } else {
        y1 = y0 + qvCurveSlope(y3 - p1.y, x3 - p1.x) * dx / hardness;
        y2 = y3 - qvCurveSlope(p4.y - y0, p4.x - x0) * dx / hardness;
    }
    float t = dx > 1e-6 ? clamp((x - x0) / dx, 0.0, 1.0) : 0.0;
    float u = 1.0 - t;
    return y0 * u * u * u + 3.0 * y1 * u * u * t + 3.0 * y2 * u * t * t + y3 * t * t * t;
}

// The curve's value at x (segments ordered by x, at most 20); `fallback` without segments.
float qvEvalCurve(vec4 pts[40], int segs, float x, float hardness, float fallback) {
    int n = min(segs, 20);
    for (int i = 0; i < n; ++i) {
        vec4 a = pts[2 * i];
        vec4 b = pts[2 * i + 1];
        if (x <= b.x || i == n - 1) return qvCurveSegmentY(a, b, x, hardness);
    }
    return fallback;
}
