// Flash: a white flash at the start of every period, fading quickly.
uniform float period; // = 1.0
uniform float strength; // = 0.8
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float f = strength * exp(-time / (period * 0.15));
    return vec4(mix(c.rgb, vec3(c.a), f), c.a);
}
