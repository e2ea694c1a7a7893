/*
 * Runs the passes of a material over a BGRA frame, or draws a shader transition between two
 * frames. Each call loads its material by path, holds on to it in State, then sends every pass
 * either to its own libavfilter graph or, with inputs and uniforms gathered first, to the GPU.
 * What is prepared per pass (assembled program, parsed uniforms, open graph) is cached under the
 * address of the pass, which is why State has to keep the materials alive. A failure is logged
 * once per path and returned as false.
 */
#include "videoengine/render/MaterialRenderer.h"

#include "videoengine/common/EngineLog.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/render/MaterialConfig.h"
#include "videoengine/render/MaterialScale.h"
#include "videoengine/render/ShaderSource.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace ve {
namespace {

// One libavfilter chain over BGRA frames of one size; rebuilt when the size changes, with the
// chain's pixel sizes scaled to that frame (MaterialScale.h).
class AvFilterChain {
public:
    // The graph is held by a raw pointer, so a copied chain would free it twice; State's map
    // builds each chain in place.
    ~AvFilterChain() { close(); }

    // Pushes one frame in and expects one frame back at once; a chain that holds its output back
    // counts as failed. The result is copied over the frame as the last step, so on false the
    // pixels are as they were.
    bool run(ImageView frame, const std::string& chain, int64_t index) {
        // The chain is compared as written, before scaling. That is enough, because the scale
        // depends on the height alone and the height is compared too.
        if (!graph || chain != m_chain || frame.width != m_width || frame.height != m_height) {
            close();
            if (!open(chain, frame.width, frame.height))
                return false;
        }
        AVFrame* in = av_frame_alloc();
        if (!in)
            return false;
        in->format = AV_PIX_FMT_BGRA;
        in->width = frame.width;
        in->height = frame.height;
        // Counted in the source's time base of 1/30, so index 30 stands for one second. The
        // caller's counter rises with each call, which gives every chain growing timestamps.
        in->pts = index;
        // The buffer's rows may be padded, so linesize can exceed width * 4 and the copy has to go
        // through both strides.
        bool ok = av_frame_get_buffer(in, 0) >= 0;
        if (ok) {
            av_image_copy_plane(in->data[0], in->linesize[0], frame.data, frame.stride, frame.width * 4,
                                frame.height);
            // With KEEP_REF the graph takes a reference of its own and `in` stays ours to free,
            // whether or not the call succeeds.
            ok = av_buffersrc_add_frame_flags(source, in, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
        }
        av_frame_free(&in);
        AVFrame* out = ok ? av_frame_alloc() : nullptr;
        // The copy back moves width * 4 bytes for each row of the frame, so a chain that changes
        // the size or format must fail here rather than be read at the wrong dimensions.
        ok = out && av_buffersink_get_frame(sink, out) >= 0 && out->width == frame.width &&
             out->height == frame.height && out->format == AV_PIX_FMT_BGRA;
        if (ok)
            av_image_copy_plane(frame.data, frame.stride, out->data[0], out->linesize[0], frame.width * 4,
                                frame.height);
        av_frame_free(&out);
        return ok;
    }

private:
    // Builds buffer → chain → buffersink. The remembered chain and size are set at the very end,
    // and any failure closes the graph, so the next run tries to open it again.
    bool open(const std::string& chain, int width, int height) {
        graph = avfilter_graph_alloc();
        if (!graph)
            return false;
        graph->nb_threads = 1;
        // On a frame 540 high the scale is 0.5, so "gblur=sigma=10" is built as "gblur=sigma=5".
        const std::string scaled = scaleFilterChain(chain, materialScale(height));
        const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                                 ":pix_fmt=" + std::to_string(AV_PIX_FMT_BGRA) +
                                 ":time_base=1/30:pixel_aspect=1/1";
        AVFilterInOut* outputs = nullptr;
        AVFilterInOut* inputs = nullptr;
        bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.c_str(),
                                               nullptr, graph) >= 0 &&
                  avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                               nullptr, graph) >= 0;
        if (ok) {
            // Pins the sink to BGRA, the list ending at AV_PIX_FMT_NONE. When the chain works in
            // another format, configuring the graph inserts the conversion back.
            const enum AVPixelFormat formats[] = {AV_PIX_FMT_BGRA, AV_PIX_FMT_NONE};
            ok = av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0;
        }
        if (ok) {
            // The names are seen from the chain's outside: `outputs` is the open output of the
            // source, which feeds the chain's first filter, and `inputs` is the open input of the
            // sink.
            outputs = avfilter_inout_alloc();
            inputs = avfilter_inout_alloc();
            ok = outputs && inputs;
        }
        if (ok) {
            // avfilter_inout_free frees the names as well, so they must be allocated copies and
            // not literals.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = source;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = sink;
            ok = avfilter_graph_parse_ptr(graph, scaled.c_str(), &inputs, &outputs, nullptr) >= 0 &&
                 avfilter_graph_config(graph, nullptr) >= 0;
        }
        // Parsing replaces both lists with whatever stayed unlinked, so they are freed after
        // success and failure alike; null is accepted.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (!ok) {
            close();
            return false;
        }
        m_chain = chain;
        m_width = width;
        m_height = height;
        return true;
    }
    // Freeing the graph also frees its filter contexts, so source and sink would dangle if they
    // were not cleared. The size may stay, as a null graph alone forces a rebuild.
    void close() {
        avfilter_graph_free(&graph);
        source = sink = nullptr;
        m_chain.clear();
    }

    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    std::string m_chain;
    int m_width = 0, m_height = 0;
};

} // namespace

struct MaterialRenderer::State {
    GpuShader gpu;
    // These maps use the pass's address as key, so a pass may be looked up here once its material
    // is in one of the kept sets, not before.
    std::map<const MaterialPass*, std::string> programs; // assembled texts, by pass
    std::map<const MaterialPass*, AvFilterChain> chains; // by pass
    // Keyed by path alone: after the first report, a different failure of the same material is not
    // logged.
    std::set<std::string> reported;                      // materials whose fallback was logged
    std::vector<ShaderInput> inputs;
    std::vector<ShaderUniform> uniforms;
    // The inputs carry bare views of the pictures' bytes, so these references must outlast the GPU
    // run; the next bindPictures drops them.
    std::vector<std::shared_ptr<const Picture>> held; // pictures bound during one pass
    int64_t frames = 0;

    void reportOnce(const std::string& path, const char* what, const std::string& why) {
        if (reported.insert(path).second)
            log(LogLevel::Warning, "material %s: %s (%s)", path.c_str(), what, why.c_str());
    }

    // Assembles the text on first use. The kind is not part of the key, which works because a pass
    // belongs to either a filter or a transition. The reference stays valid as the map grows.
    const std::string& program(const MaterialPass& pass, ShaderKind kind) {
        auto it = programs.find(&pass);
        if (it == programs.end())
            it = programs.emplace(&pass, assembleFragment(kind, pass.fragment)).first;
        return it->second;
    }

    // The uniforms of a pass at a progress: the material's declared defaults, then its params.
    void setUniforms(const MaterialPass& pass, double progress) {
        // Starts the list afresh, so anything a caller adds, such as `time`, has to come after
        // this call. A name both declared and given as a param appears twice, the param later.
        uniforms.clear();
        for (const UniformDecl& decl : parseUniformsCached(pass)) {
            if (decl.type == UniformDecl::Type::Sampler)
                continue;
            ShaderUniform u;
            u.name = decl.name;
            u.components = decl.components;
            u.integer = decl.type != UniformDecl::Type::Float;
            std::memcpy(u.values, decl.defaults, sizeof u.values);
            uniforms.push_back(u);
        }
        for (const ParamTrack& track : pass.params) {
            ShaderUniform u;
            u.name = track.name;
            u.components = track.components;
            const std::array<float, 4> v = track.at(progress);
            std::memcpy(u.values, v.data(), sizeof u.values);
            // A track has no type of its own; whether its values go out as integers is taken from
            // the shader's declaration of the same name.
            for (const UniformDecl& decl : parseUniformsCached(pass))
                if (decl.name == track.name)
                    u.integer = decl.type != UniformDecl::Type::Float;
            uniforms.push_back(u);
        }
        ShaderUniform p;
        p.name = "progress";
        p.values[0] = static_cast<float>(progress);
        uniforms.push_back(p);
    }

    const std::vector<UniformDecl>& parseUniformsCached(const MaterialPass& pass) {
        auto it = declared.find(&pass);
        if (it == declared.end())
            it = declared.emplace(&pass, parseUniforms(pass.fragment)).first;
        return it->second;
    }
    std::map<const MaterialPass*, std::vector<UniformDecl>> declared;
    // Materials whose passes the maps above point into stay alive while this renderer runs.
    std::set<std::shared_ptr<const FilterMaterial>> keptFilters;
    // Nothing is removed before State goes, so the address of a pass cannot be reused by a later
    // material and hit a stale cache entry.
    std::set<std::shared_ptr<const TransitionMaterial>> keptTransitions;

    // Appends to `inputs`, so the caller clears the list and puts the frame textures in first.
    // Stops at the first picture that cannot be read and names it in error.
    bool bindPictures(const MaterialPass& pass, std::string& error) {
        held.clear();
        for (const auto& [name, file] : pass.textures) {
            std::shared_ptr<const Picture> picture = loadPicture(file);
            if (!picture) {
                error = "cannot read " + file;
                return false;
            }
            held.push_back(picture);
            ShaderInput input;
            input.name = name;
            input.image =
                ConstImageView(picture->bgra.data(), picture->width, picture->height, picture->width * 4);
            input.frame = false;
            // The picture's address serves as its key: passes handed the same Picture object give
            // the same key.
            input.pictureKey = reinterpret_cast<uintptr_t>(picture.get());
            inputs.push_back(input);
        }
        return true;
    }
};

MaterialRenderer::MaterialRenderer() : d(std::make_unique<State>()) {}
MaterialRenderer::~MaterialRenderer() = default;

// Each pass reads what the one before it wrote into the frame. The first failure ends the run, and
// a material without passes returns true.
bool MaterialRenderer::applyFilter(ImageView frame, const FilterPlan& filter) {
    std::shared_ptr<const FilterMaterial> material = loadFilterMaterial(filter.path);
    if (!material) {
        d->reportOnce(filter.path, "not a filter material, the frame is passed through", "unreadable");
        return false;
    }
    d->keptFilters.insert(material);
    // With a period of 2, second 5.5 becomes 1.5. Only the time wraps; progress is passed on as
    // given.
    const double seconds =
        material->period > 0 ? std::fmod(filter.seconds, material->period) : filter.seconds;
    ++d->frames;
    for (size_t i = 0; i < material->passes.size(); ++i) {
        const MaterialPass& pass = material->passes[i];
        std::string error;
        bool ok = false;
        if (pass.kind == MaterialPass::Kind::AvFilter) {
            // The first use creates an empty chain, which run then opens for this frame's size.
            ok = d->chains[&pass].run(frame, pass.avfilter, d->frames);
            if (!ok)
                error = "the filter chain failed";
        } else {
            // The frame is both the shader's input and its destination.
            d->inputs.clear();
            ShaderInput input;
            input.name = "inputTexture";
            input.image = frame;
            d->inputs.push_back(input);
            if (d->bindPictures(pass, error)) {
                d->setUniforms(pass, filter.progress);
                ShaderUniform time;
                time.name = "time";
                time.values[0] = static_cast<float>(seconds);
                d->uniforms.push_back(time);
                ok = d->gpu.run(d->program(pass, ShaderKind::Filter), d->inputs, d->uniforms, frame, error);
            }
        }
        if (!ok) {
            // A pass that failed leaves the frame as the passes before it left it.
            d->reportOnce(filter.path, "a pass failed, the frame is passed through from there", error);
            return false;
        }
    }
    return true;
}

// On false dst has still been drawn, as a crossfade, so the result tells how the picture was made
// and not whether there is one.
bool MaterialRenderer::applyTransition(ImageView dst, ConstImageView from, ConstImageView to,
                                       const std::string& path, double progress) {
    std::shared_ptr<const TransitionMaterial> material = loadTransitionMaterial(path);
    // Stands when the material could not be loaded; the later steps put their own reason in its
    // place.
    std::string error = "unreadable";
    bool ok = false;
    if (material && !material->grey) {
        d->keptTransitions.insert(material);
        d->inputs.clear();
        ShaderInput a;
        a.name = "fromTexture";
        a.image = from;
        ShaderInput b;
        b.name = "toTexture";
        b.image = to;
        d->inputs.push_back(a);
        d->inputs.push_back(b);
        if (d->bindPictures(material->pass, error)) {
            d->setUniforms(material->pass, progress);
            ok = d->gpu.run(d->program(material->pass, ShaderKind::Transition), d->inputs, d->uniforms, dst,
                            error);
        }
    } else if (material) {
        error = "a grey-image material given as a shader";
    }
    if (!ok) {
        d->reportOnce(path, "shown as a crossfade", error);
        crossfade(dst, from, to, progress);
    }
    return ok;
}

} // namespace ve
