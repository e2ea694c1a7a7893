/*
 * Turns a material's GLSL text into a list of the uniforms it declares and into a complete
 * fragment program. Both jobs read the text line by line and share one regular expression and one
 * list of engine-supplied names: parseUniforms skips those names, while assembleFragment blanks
 * their declarations and writes its own.
 */
#include "videoengine/render/ShaderSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>
#include <sstream>

namespace ve {
namespace {

// A name listed here is hidden from parseUniforms and its declaration blanked for either shader
// kind, so this list and the declarations in assembleFragment must change together.
const char* const kProvided[] = {"inputTexture", "fromTexture", "toTexture", "resolution",
                                 "time",         "progress",    "ratio"};

bool isProvided(const std::string& name) {
    return std::find(std::begin(kProvided), std::end(kProvided), name) != std::end(kProvided);
}

// Captures the type, the name and, if a // = comment follows, the default's text. A semicolon must
// follow the first name, so "uniform float a, b;" does not match.
const std::regex& uniformLine() {
    static const std::regex re(
        R"(^\s*uniform\s+(?:(?:lowp|mediump|highp)\s+)?(float|int|bool|vec2|vec3|vec4|sampler2D)\s+([A-Za-z_][A-Za-z0-9_]*)\s*;[ \t]*(?://\s*=\s*([^\n]*))?)");
    return re;
}

// Every number in a default's text ("vec3(1.0, .5, 2)", "true", "0.3").
void readDefaults(const std::string& text, UniformDecl& u) {
    if (text.find("true") != std::string::npos) {
        u.defaults[0] = 1;
        return;
    }
    int n = 0;
    for (size_t i = 0; i < text.size() && n < 4;) {
        const char c = text[i];
        const bool startsNumber =
            std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '.') && i + 1 < text.size());
        // The 3 of vec3 follows a letter and is no value, so vec3(1.0, .5, 2) yields 1, 0.5 and 2.
        const bool partOfName =
            i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
        if (!startsNumber || partOfName) {
            ++i;
            continue;
        }
        size_t j = i;
        std::string digits;
        if (text[j] == '-')
            digits += text[j++];
        if (j < text.size() && text[j] == '.')
            digits += '0';
        while (j < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' || text[j] == 'e' ||
                text[j] == 'E' ||
                ((text[j] == '-' || text[j] == '+') && (text[j - 1] == 'e' || text[j - 1] == 'E'))))
            digits += text[j++];
        float value = 0;
        // from_chars ignores the locale, so the point is always the decimal sign. It stops at the
        // first character that does not fit: 1.2.3 is collected whole but gives the single value
        // 1.2.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end != digits.data())
            u.defaults[n++] = value;
        i = std::max(j, i + 1);
    }
    // vec3(0.5) fills every component.
    for (int k = n; n == 1 && k < u.components; ++k)
        u.defaults[k] = u.defaults[0];
}

} // namespace

std::vector<UniformDecl> parseUniforms(const std::string& fragment) {
    std::vector<UniformDecl> out;
    std::istringstream lines(fragment);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, m, uniformLine()) || isProvided(m[2]))
            continue;
        UniformDecl u;
        u.name = m[2];
        const std::string type = m[1];
        // The fourth character of a vector type is its size: '3' - '0' gives 3 for vec3. It must
        // be set before readDefaults runs, which spreads a single number over that many
        // components.
        if (type == "sampler2D")
            u.type = UniformDecl::Type::Sampler;
        else if (type == "int")
            u.type = UniformDecl::Type::Int;
        else if (type == "bool")
            u.type = UniformDecl::Type::Bool;
        else
            u.components = type == "float" ? 1 : type[3] - '0';
        if (m[3].matched)
            readDefaults(m[3], u);
        out.push_back(u);
    }
    return out;
}

std::string assembleFragment(ShaderKind kind, const std::string& material) {
    // The material's own declarations of names the engine provides would be a second definition.
    std::ostringstream body;
    std::istringstream lines(material);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0) {
            body << "\n";
            continue;
        }
        if (std::regex_search(line, m, uniformLine()) && isProvided(m[2])) {
            body << "\n";
            continue;
        }
        body << line << "\n";
    }
    std::string out = "#version 300 es\n"
                      "precision highp float;\n"
                      "precision highp int;\n"
                      "#define texture2D texture\n"
                      "in vec2 vUv;\n"
                      "out vec4 veFragColor;\n"
                      "uniform vec2 resolution;\n"
                      "uniform float progress;\n"
                      "uniform float ratio;\n";
    // The helpers swap red and blue on reading and main swaps them back on writing, so a material
    // that uses them computes in RGBA order on BGRA pictures.
    if (kind == ShaderKind::Filter) {
        out += "uniform sampler2D inputTexture;\n"
               "uniform float time;\n"
               "vec4 getColor(vec2 uv) { return texture(inputTexture, uv).bgra; }\n";
    } else {
        out += "uniform sampler2D fromTexture;\n"
               "uniform sampler2D toTexture;\n"
               "vec4 getFromColor(vec2 uv) { return texture(fromTexture, uv).bgra; }\n"
               "vec4 getToColor(vec2 uv) { return texture(toTexture, uv).bgra; }\n";
    }
    out += "#line 1\n";
    out += body.str();
    out += "\nvoid main() {\n";
    out +=
        kind == ShaderKind::Filter ? "    vec4 c = filterColor(vUv);\n" : "    vec4 c = transition(vUv);\n";
    // The frame stays premultiplied: colour never above alpha.
    out += "    c = clamp(c, 0.0, 1.0);\n"
           "    c.rgb = min(c.rgb, vec3(c.a));\n"
           "    veFragColor = c.bgra;\n"
           "}\n";
    return out;
}

// Needs a draw of three vertices and no vertex buffer. Ids 0, 1 and 2 give p = (0, 0), (2, 0) and
// (0, 2), hence positions (-1, -1), (3, -1) and (-1, 3); across the visible square vUv runs from 0
// to 1.
const char* vertexProgram() {
    return "#version 300 es\n"
           "out vec2 vUv;\n"
           "void main() {\n"
           "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
           "    vUv = p;\n"
           "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
           "}\n";
}

} // namespace ve
