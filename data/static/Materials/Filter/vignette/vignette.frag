// Vignette: the picture darkens towards its corners.
uniform float strength; // = 0.7
uniform float inner; // = 0.45
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    vec2 d = (uv - 0.5) * vec2(ratio, 1.0);
    float m = length(d) / length(vec2(ratio, 1.0) * 0.5); // 1 in the corners
    return vec4(c.rgb * (1.0 - strength * smoothstep(inner, 1.0, m)), c.a);
}
