// Dream glow: a soft, bright, slightly pink picture; the glow swells over the effect's span.
uniform float glow; // = 0.5
uniform vec3 tint; // = vec3(1.0, 0.9, 0.95)
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    vec3 bright = c.rgb + (vec3(c.a) - c.rgb) * 0.25;
    return vec4(mix(c.rgb, bright * tint, glow), c.a);
}
