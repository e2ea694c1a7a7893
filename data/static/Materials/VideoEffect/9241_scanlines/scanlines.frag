// Scan lines: dark lines that roll slowly down the picture, as on an old screen.
uniform float lines; // = 180.0
uniform float depth; // = 0.25
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float s = 0.5 + 0.5 * sin((uv.y + time * 0.05) * lines * 6.2831853);
    return vec4(c.rgb * (1.0 - depth * s), c.a);
}
