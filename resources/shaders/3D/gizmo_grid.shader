// The ground grid of the 3D transform tool: thin line quads in the horizontal plane in
// "_GridColor", fading out towards "_FadeDistance" from the camera (or, for an orthographic
// camera, by "_CameraSize"). "_ZTest" is the depth compare (4 less-or-equal, 8 always).
#state ztest [_ZTest]
#state zwrite off
#state cull off
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#pass 0
#vertex
out vec3 v_world;
void main() {
    vec4 w = qv_ObjectToWorld * vec4(qv_Vertex, 1.0);
    v_world = w.xyz;
    gl_Position = qv_MatrixVP * w;
}
#fragment
in vec3 v_world;
uniform vec4 _GridColor;
uniform float _FadeDistance;
uniform float _CameraSize;
uniform vec4 _WorldSpaceCameraPos;
void main() {
    float d = length(v_world.xz - _WorldSpaceCameraPos.xz);
    float reach = max(_FadeDistance, max(_CameraSize * 4.0, 1e-3));
    float fade = clamp(1.0 - d / reach, 0.0, 1.0);
    qv_FragColor = vec4(_GridColor.rgb, _GridColor.a * fade);
}
