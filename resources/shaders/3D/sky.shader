// The 3D scene's sky, drawn over the whole picture before the layers: each pixel looks along its
// view ray (unprojected through the camera, so the sky turns and zooms with it). Pass 0 is the
// gradient: "_color1" below and "_color2" above the axis "_amount", its length steepening the
// blend and "_power" shaping it. Pass 1 is the panorama "_panoramic_texture" (equirectangular)
// turned by "_rotation" degrees about the vertical.
#state ztest Always
#state zwrite off
#state cull off
#state blend off
#common
#ifdef QV_VERTEX
// The mesh is a quad of half-unit corners: it becomes the whole picture, its ray the camera's.
void SkyVertex(out vec3 ray) {
    vec2 ndc = qv_Vertex.xy * 2.0;
    mat4 inv = inverse(qv_MatrixVP);
    vec4 a = inv * vec4(ndc, -1.0, 1.0);
    vec4 b = inv * vec4(ndc, 1.0, 1.0);
    ray = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
#endif
#pass 0
#vertex
out vec3 v_ray;
void main() { SkyVertex(v_ray); }
#fragment
in vec3 v_ray;
uniform vec4 _color1;
uniform vec4 _color2;
uniform vec4 _amount;
uniform float _power;
void main() {
    vec3 d = normalize(v_ray);
    float g = clamp(0.5 + dot(d, _amount.xyz), 0.0, 1.0);
    g = pow(max(g, 1e-6), max(_power, 0.0));
    qv_FragColor = mix(_color1, _color2, g);
}
#pass 1
#vertex
out vec3 v_ray;
void main() { SkyVertex(v_ray); }
#fragment
in vec3 v_ray;
uniform sampler2D _panoramic_texture;
uniform float _rotation;
void main() {
    vec3 d = normalize(v_ray);
    float lon = atan(d.x, d.z) - radians(_rotation);
    float u = fract(lon / 6.2831853 + 0.5);
    // Pictures and video frames are both stored top row first: the zenith is v = 0.
    float v = acos(clamp(d.y, -1.0, 1.0)) / 3.1415927;
    // The derivative of u jumps at the seam: sample the finest level so no line shows there.
    qv_FragColor = vec4(textureLod(_panoramic_texture, vec2(u, v), 0.0).rgb, 1.0);
}
