// Scan lines: dark lines that roll slowly down the picture, as on an old screen. Their pitch is
// pixels of the output, so a line keeps its size whatever the frame's height: a fraction of the
// height would thin the lines to nothing (and alias) on a small frame.
uniform float pitch; // = 4.0
uniform float depth; // = 0.25
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    // 12 pixels a second: 240 pixels over the effect's 20-second period, a whole number of lines
    // at the shipped pitch, so the roll does not jump when the time wraps.
    float y = uv.y * resolution.y + time * 12.0;
    float s = 0.5 + 0.5 * sin(y / max(pitch, 1.0) * 6.2831853);
    return vec4(c.rgb * (1.0 - depth * s), c.a);
}
