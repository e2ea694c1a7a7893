// Vignette: the corners darken.
uniform float radius; // = 0.75
uniform float softness; // = 0.45
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    vec2 d = (uv - 0.5) * vec2(resolution.x / resolution.y, 1.0);
    float v = smoothstep(radius, radius - softness, length(d) * 1.2);
    return vec4(c.rgb * v, c.a);
}
