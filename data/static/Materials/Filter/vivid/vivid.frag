// Vivid: stronger colours and a little more contrast.
uniform float saturation; // = 1.5
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 s = mix(vec3(l), c.rgb, saturation);
    s = (s - 0.5 * c.a) * 1.1 + 0.5 * c.a;
    return vec4(s, c.a);
}
