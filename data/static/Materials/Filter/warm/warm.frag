// Warm: more red and yellow, less blue.
uniform float amount; // = 0.12
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    return vec4(c.r + amount * c.a, c.g + amount * 0.4 * c.a, c.b - amount * c.a, c.a);
}
