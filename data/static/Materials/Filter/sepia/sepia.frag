// Sepia: warm brown tones of old prints.
uniform float strength; // = 1.0
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    vec3 s = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)),
                  dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                  dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    return vec4(mix(c.rgb, min(s, vec3(c.a)), strength), c.a);
}
