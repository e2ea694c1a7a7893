/*
 * Runs a fragment program over a frame on the GPU and copies the result back into ordinary memory.
 * One EGL display serves the process, while each GpuShader keeps its own context, compiled
 * programs and textures in State, made on the first pass and reused later. A pass goes through
 * makeCurrent, program, the uploads, one draw into an off-screen texture and a read back, and it
 * must end with release so that another thread can take the context next. Failures come back as
 * false with a text, so the caller can choose another path.
 */
#include "videoengine/render/GpuShader.h"

#include "videoengine/common/EngineLog.h"
#include "videoengine/render/MaterialScale.h"
#include "videoengine/render/ShaderSource.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace ve {
namespace {

// Limits per context, not per process. Reaching one empties the whole cache instead of dropping
// the oldest entry, so whatever is still in use is compiled or uploaded again.
constexpr size_t kMaxPrograms = 32;
constexpr size_t kMaxPictures = 16;

std::atomic<bool> g_enabled{true};
std::mutex g_stringsLock;
std::string g_glStrings; // version and renderer of the first context made current

struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr; // null: a context without a config (EGL_KHR_no_config_context)
    // The EGL version on success, otherwise the reason why display stayed EGL_NO_DISPLAY.
    std::string description;
};

// The process's EGL display, initialised once: Mesa's surfaceless platform first (no window
// system needed), then the default display with surfaceless contexts.
const Display& display() {
    static Display d;
    static std::once_flag once;
    // A return from inside the lambda still counts as done, so a failed set-up is not tried again
    // and its description stands for the life of the process.
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay dpy = EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (getPlatformDisplay)
            dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Reached with no display, or with one that does not initialise; both fall through to the
        // default display.
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
            dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
                d.description = "no EGL display";
                return;
            }
        }
        const char* extensions = eglQueryString(dpy, EGL_EXTENSIONS);
        // Passes bind the context with EGL_NO_SURFACE for drawing and reading, which needs this
        // extension.
        if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context")) {
            d.description = "EGL without surfaceless contexts";
            eglTerminate(dpy);
            return;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            d.description = "EGL without OpenGL ES";
            eglTerminate(dpy);
            return;
        }
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint count = 0;
        EGLConfig config = nullptr;
        // Finding no config is not an error: config stays null and the context is created with
        // EGL_NO_CONFIG_KHR.
        if (eglChooseConfig(dpy, attributes, &config, 1, &count) && count > 0)
            d.config = config;
        // Set last, after every check has passed, so that a display other than EGL_NO_DISPLAY
        // means the whole set-up worked.
        d.display = dpy;
        d.description = "EGL " + std::to_string(major) + "." + std::to_string(minor);
    });
    return d;
}

// Returns a shader that the caller must delete, or 0 with the compiler's log in error. Needs a
// current context.
GLuint compile(GLenum type, const char* text, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Everything that belongs to one context. The GL names in it mean nothing in another context, so
// they are used and deleted only while this one is current.
struct GpuShader::State {
    EGLContext context = EGL_NO_CONTEXT;
    // Set for failures that would repeat, namely no context or a vertex program that does not
    // compile; makeCurrent then returns the stored failure at once.
    bool failed = false;
    std::string failure;
    GLuint vertex = 0;
    GLuint framebuffer = 0, target = 0;
    int targetWidth = 0, targetHeight = 0;
    GLuint vertexArray = 0;
    // Keyed by the complete fragment text, with 0 for a text that failed to compile or link.
    std::map<std::string, GLuint> programs;
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        uint64_t key = 0;
    };
    // One texture per position among a pass's frame inputs, filled again on each pass: a pass with
    // two frames uses slots 0 and 1, and the next pass overwrites them.
    std::vector<Texture> frameTextures;
    std::map<uint64_t, Texture> pictures;

    // On true the context is current on this thread and the caller has to call release on every
    // way out. Being switched off, or failing to bind, is not remembered, so a later pass tries
    // again.
    bool makeCurrent(std::string& error) {
        const Display& dpy = display();
        if (failed || dpy.display == EGL_NO_DISPLAY || !g_enabled.load()) {
            error = failed ? failure : dpy.display == EGL_NO_DISPLAY ? dpy.description : "switched off";
            return false;
        }
        if (context == EGL_NO_CONTEXT) {
            const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
            context = eglCreateContext(dpy.display, dpy.config ? dpy.config : EGL_NO_CONFIG_KHR,
                                       EGL_NO_CONTEXT, attributes);
            if (context == EGL_NO_CONTEXT) {
                failed = true;
                failure = "no OpenGL ES 3 context";
                error = failure;
                return false;
            }
        }
        if (!eglMakeCurrent(dpy.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "the context cannot be made current";
            return false;
        }
        // The vertex shader doubles as the mark that the context's fixed objects exist, so this
        // block runs on the first successful bind only.
        if (!vertex) {
            {
                // Kept in its own scope because the strings are shared by the whole process; the
                // first context to get here fills them.
                std::lock_guard<std::mutex> guard(g_stringsLock);
                const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
                const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
                if (g_glStrings.empty() && version && renderer)
                    g_glStrings = std::string(version) + " (" + renderer + ")";
            }
            std::string why;
            vertex = compile(GL_VERTEX_SHADER, vertexProgram(), why);
            glGenFramebuffers(1, &framebuffer);
            glGenTextures(1, &target);
            glGenVertexArrays(1, &vertexArray);
            if (!vertex) {
                failed = true;
                failure = "the vertex program does not compile: " + why;
                error = failure;
                release();
                return false;
            }
        }
        return true;
    }
    // A context can be current on one thread at a time, so leaving it bound would make the next
    // pass fail on a different thread.
    void release() { eglMakeCurrent(display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

    GLuint program(const std::string& fragment, std::string& error) {
        if (auto it = programs.find(fragment); it != programs.end())
            return it->second;
        // Also reached for a text that will turn out not to compile, since failures take up a
        // place in the map too.
        if (programs.size() >= kMaxPrograms) {
            for (auto& [text, id] : programs)
                glDeleteProgram(id);
            programs.clear();
        }
        GLuint id = 0;
        if (const GLuint shader = compile(GL_FRAGMENT_SHADER, fragment.c_str(), error)) {
            id = glCreateProgram();
            glAttachShader(id, vertex);
            glAttachShader(id, shader);
            glLinkProgram(id);
            // The shader is still attached, so GL only marks it here and frees it together with
            // the program. The vertex shader is not deleted, as the other programs share it.
            glDeleteShader(shader);
            GLint ok = 0;
            glGetProgramiv(id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char log[1024] = {};
                glGetProgramInfoLog(id, sizeof log - 1, nullptr, log);
                error = log;
                glDeleteProgram(id);
                id = 0;
            }
        }
        programs[fragment] = id; // a failed program is not compiled again
        if (!id && error.empty())
            error = "the program does not compile";
        return id;
    }

    // Copies an image into a texture, creating the texture on first use. Bytes go up as GL_RGBA
    // without reordering, so a BGRA frame arrives with red and blue exchanged and the program has
    // to swizzle it. Binds on whichever texture unit is active.
    static void upload(Texture& t, const ConstImageView& image) {
        if (!t.id)
            glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // GL counts rows in pixels: a picture 100 pixels wide with a stride of 512 bytes has a row
        // length of 128, and the 28 pixels of padding are skipped.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, image.stride / 4);
        if (t.width != image.width || t.height != image.height) {
            // The default minifying filter expects mipmaps; without this setting a texture that
            // has one level is incomplete and samples as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.data);
            t.width = image.width;
            t.height = image.height;
        } else {
            // Same size as before: the storage is kept and just the pixels are replaced, which
            // spares an allocation for every frame of a video.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.data);
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    ~State() {
        // No context means that no pass got as far as creating GL objects.
        if (context == EGL_NO_CONTEXT)
            return;
        const Display& dpy = display();
        // Should the bind fail, the objects still go with the context below, because it shares
        // them with no other.
        if (eglMakeCurrent(dpy.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            for (auto& [text, id] : programs)
                glDeleteProgram(id);
            for (Texture& t : frameTextures)
                glDeleteTextures(1, &t.id);
            for (auto& [key, t] : pictures)
                glDeleteTextures(1, &t.id);
            glDeleteTextures(1, &target);
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteVertexArrays(1, &vertexArray);
            if (vertex)
                glDeleteShader(vertex);
            release();
        }
        eglDestroyContext(dpy.display, context);
    }
};

bool gpuShadersAvailable() {
    // The switch is tested first, so a process that turned the GPU path off does not initialise
    // EGL here. True speaks for the display; creating the context can still fail in run.
    return g_enabled.load() && display().display != EGL_NO_DISPLAY;
}

void setGpuShadersEnabled(bool enabled) {
    // Read at the start of each pass: one already under way finishes, and existing contexts are
    // kept for when the path is switched on again.
    g_enabled.store(enabled);
}

std::string gpuShaderDescription() {
    const Display& dpy = display();
    if (dpy.display == EGL_NO_DISPLAY)
        return dpy.description;
    // The GL strings need a current context: a short-lived one.
    GpuShader probe;
    std::string error;
    uint8_t pixel[4] = {};
    // A pass of one pixel, run for its side effect: makeCurrent records the GL strings. Its result
    // is ignored, and error is used when no strings were found, giving for example "EGL 1.5
    // (switched off)".
    probe.run(assembleFragment(ShaderKind::Filter, "vec4 filterColor(vec2 uv) { return vec4(0.0); }"), {}, {},
              ImageView{pixel, 1, 1, 4}, error);
    // Locked after the probe has run, since makeCurrent takes the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> guard(g_stringsLock);
    return g_glStrings.empty() ? dpy.description + " (" + error + ")" : g_glStrings;
}

// Cheap: no context is made until the first run.
GpuShader::GpuShader() : d(std::make_unique<State>()) {}
// Defined here because State is an incomplete type in the header, where unique_ptr could not
// delete it.
GpuShader::~GpuShader() = default;

bool GpuShader::run(const std::string& fragment, const std::vector<ShaderInput>& inputs,
                    const std::vector<ShaderUniform>& uniforms, ImageView out, std::string& error) {
    error.clear();
    if (!d->makeCurrent(error))
        return false;
    const GLuint program = d->program(fragment, error);
    if (!program) {
        d->release();
        return false;
    }
    glUseProgram(program);
    // Inputs: frames into this pass's frame textures, pictures once per key.
    size_t frames = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ShaderInput& input = inputs[i];
        // Pointed at its slot after the vector has grown and used within this turn of the loop, as
        // a later emplace_back may move the slots.
        State::Texture* texture = nullptr;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i)); // uploads bind on this unit
        if (input.frame) {
            if (d->frameTextures.size() <= frames)
                d->frameTextures.emplace_back();
            texture = &d->frameTextures[frames++];
            State::upload(*texture, input.image);
        } else {
            if (d->pictures.size() >= kMaxPictures && !d->pictures.count(input.pictureKey)) {
                for (auto& [key, t] : d->pictures)
                    glDeleteTextures(1, &t.id);
                d->pictures.clear();
            }
            texture = &d->pictures[input.pictureKey];
            // A fresh entry has id 0 and is uploaded; after that the key alone decides, so changed
            // pixels under an old key are not seen.
            if (!texture->id || texture->key != input.pictureKey) {
                texture->key = input.pictureKey;
                State::upload(*texture, input.image);
            }
        }
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glUniform1i(glGetUniformLocation(program, input.name.c_str()), static_cast<GLint>(i));
    }
    // The frame's size in reference pixels: a material's pixel sizes are relative to the frame.
    const double reference = 1.0 / materialScale(out.height);
    // With a material scale of 0.5, an output of 960 × 540 is reported as 1920 × 1080, so sizes
    // written in reference pixels cover the same share of the frame at any resolution.
    glUniform2f(glGetUniformLocation(program, "resolution"), static_cast<float>(out.width * reference),
                static_cast<float>(out.height * reference));
    glUniform1f(glGetUniformLocation(program, "ratio"),
                static_cast<float>(out.width) / std::max(1, out.height));
    for (const ShaderUniform& u : uniforms) {
        const GLint at = glGetUniformLocation(program, u.name.c_str());
        // A uniform that the program does not declare, or that the compiler dropped as unused, has
        // location -1 and is passed over without an error.
        if (at < 0)
            continue;
        if (u.integer)
            glUniform1i(at, static_cast<GLint>(u.values[0]));
        else if (u.components == 1)
            glUniform1f(at, u.values[0]);
        else if (u.components == 2)
            glUniform2fv(at, 1, u.values);
        else if (u.components == 3)
            glUniform3fv(at, 1, u.values);
        else
            glUniform4fv(at, 1, u.values);
    }
    // The target: a texture of the output's size behind the frame buffer.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(inputs.size()));
    // Bound on the unit after the last input: with inputs on units 0 and 1 the target takes unit 2
    // and does not displace a texture the program samples.
    glBindTexture(GL_TEXTURE_2D, d->target);
    if (d->targetWidth != out.width || d->targetHeight != out.height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, out.width, out.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        d->targetWidth = out.width;
        d->targetHeight = out.height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the frame buffer is incomplete";
        d->release();
        return false;
    }
    glViewport(0, 0, out.width, out.height);
    // The array has no attributes or buffers; the vertex program has to produce the three corners
    // by itself.
    glBindVertexArray(d->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Row 0 of the frame buffer is uv.y = 0, the frame's top row.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, out.stride / 4);
    // Waits for the drawing to finish. The inputs were copied into textures beforehand, which is
    // why out may share memory with one of them.
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL holds an error until it is asked for, so this one query covers the calls of the pass. It
    // has to come before release, while the context is current.
    const GLenum status = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d->release();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status);
        return false;
    }
    return true;
}

} // namespace ve
