/*
 * Fills the mip levels of a panorama with ever wider blurs, sharing the work between GPU and CPU.
 * For each level a vertical pass blurs the source into a texture, its rows are read back and
 * turned into running sums on the CPU, and a horizontal pass draws from the uploaded sums into
 * that level of the result. The source is then copied at half the height for the next step, while
 * its width stays full. The steps share one read-back surface and must run in order with the GL
 * context current.
 */
#include "renderer/src/SkyBoxBlur.h"

#include "image/src/Surface.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "oglutils/src/ShaderProgram.h"
#include "renderer/src/BlitCompositor.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>

namespace Qvx {

namespace {

using OglUtils::OglAutoTexture;
using OglUtils::OglProgram;
using OglUtils::OglTextureDesc;

// Both blur passes get this same size at every level; the spread grows because the source loses
// half its rows and the target's texels double in width from one level to the next.
constexpr int kKernelSize = 16;
constexpr std::uint32_t kRowsPerJob = 128;
constexpr std::uint32_t kRowsOnCallingThread = 256;

// Every read of the three passes: rows clamp at the seam, taps past a pole read the mirrored row.
const OglUtils::OglSamplerParam kBlurSampler[] = {
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT, {} },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} },
    { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} },
};

const OglProgram* blurProgram(OglUtils::OglContextData& context, const char* fragment)
{
    // A program that fails to load or link comes back as null, which the constructor turns into an
    // invalid blur.
    const OglProgram* program = OGLHelpers::loadProgram(QStringLiteral("qt:///blur.vert.glsl"),
        QStringLiteral("qt:///%1").arg(QLatin1String(fragment)), context.programCache, nullptr, nullptr);
    return program && program->isLinked() ? program : nullptr;
}

OglTextureDesc sized(OglTextureDesc desc, std::uint32_t width, std::uint32_t height)
{
    // Working textures keep the input's format but have a single level, since the passes draw only
    // into their level 0.
    desc.width = width;
    desc.height = height;
    desc.flags &= ~OglTextureDesc::Mipmaps;
    return desc;
}

// Inclusive prefix sums of rows [first, end), four floats per pixel; source and destination may be one surface.
void rowSumsRange(const Image::Surface& source, Image::Surface& destination, std::uint32_t first, std::uint32_t end)
{
    const auto width = static_cast<std::uint32_t>(source.width());
    for (std::uint32_t y = first; y < end; ++y) {
        const auto* s = reinterpret_cast<const float*>(source.row(y));
        auto* d = reinterpret_cast<float*>(destination.row(y));
        float sum[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        // Turns a channel of 1, 2, 3 into 1, 3, 6, so the total of any run is the difference of
        // two entries: the last two give 6 - 1 = 5. Working in place is fine because each value is
        // read before its slot is overwritten and the total is kept in sum. The casts require
        // pixels of four floats.
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                d[4 * x + c] = sum[c] += s[4 * x + c];
    }
}

} // namespace

struct SkyBoxBlur::Impl_
{
    OglUtils::OglContextData* context = nullptr;
    OglUtils::OglStates states;
    const OglProgram* copyProgram = nullptr;
    const OglProgram* verticalProgram = nullptr;
    const OglProgram* horizontalProgram = nullptr;
    bool valid = false;

    // Draws `program` into the level of the target, `source` bound to `samplerName`; `uniforms` sets the rest.
    template <class Uniforms>
    void pass(const OglProgram& program, const char* samplerName, GLuint source, const OglUtils::OglTexture& target,
        int level, Uniforms&& uniforms)
    {
        context->framebufferBinder.attachTextures(target, level, OglUtils::OglTexture {});
        context->framebuffer.setupStates(states);
        context->setStates(states);
        {
            // The inner scope releases texture, quad and program before the target is detached
            // below.
            OglProgram::Binder binder(program);
            OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), program.attributeLocations());
            OglProgram::TextureBinding texture(
                binder, samplerName, source, std::begin(kBlurSampler), std::end(kBlurSampler));
            uniforms(binder);
            quad.drawElements(GL_TRIANGLES);
        }
        // The target is usually read by the next step, and sampling a texture still attached to
        // the framebuffer being drawn to is undefined in GL.
        context->framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    }

    void copyPass(GLuint source, const OglAutoTexture& target, int level)
    {
        pass(*copyProgram, "texture", source, target.texture(), level, [](const OglProgram::Binder&) {});
    }

    // The taps fetch whole rows of the source (as tall as the target), so no row offset is passed.
    void verticalPass(const OglAutoTexture& source, const OglAutoTexture& target)
    {
        pass(*verticalProgram, "sat_tex", source.id(), target.texture(), 0,
            [&](const OglProgram::Binder& binder) { OglUtils::setInt(binder.uniform("kernel_size"), kKernelSize); });
    }

    void horizontalPass(const OglAutoTexture& rowSums, const OglUtils::OglTexture& target, int level)
    {
        // Levels of a panorama more than twice as tall as wide reach a width of 0: keep one texel.
        const float offset = 1.0f / static_cast<float>(std::max(1u, target.desc.width >> level));
        // One texel of the target level in texture coordinates: for a 1024-wide panorama, level 3
        // is 128 wide and the offset is 1/128.
        pass(*horizontalProgram, "sat_tex", rowSums.id(), target, level, [&](const OglProgram::Binder& binder) {
            OglUtils::setFloat(binder.uniform("texel_offset"), offset);
            OglUtils::setInt(binder.uniform("kernel_size"), kKernelSize);
        });
    }

    // `rows` is a bottom-up surface at least as tall as the vertical texture, kept for every step so that the
    // read-back lands in memory already mapped: its lowest rows take the texture and then, in place, the sums.
    void rowSums(const OglAutoTexture& vertical, const Image::Surface& rows, OglAutoTexture& sums)
    {
        const auto height = static_cast<std::int32_t>(vertical.desc().height);
        // With 512 rows allocated and a texture of 256, the view starts at row 256; in a bottom-up
        // surface those last rows lie at the start of the memory.
        Image::Surface lowest = rows.view(0, rows.height() - height, rows.width(), height);
        if (!Image::readFromTexture(lowest, vertical.id()))
            throw std::bad_alloc();
        if (rowSumJobCount(std::uint32_t(height)) == 0) {
            rowSumsRange(lowest, lowest, 0, std::uint32_t(height));
        } else {
            // Each job owns a separate band of rows, so they share the surface without locking.
            std::vector<QFuture<void>> jobs;
            for (std::uint32_t first = 0; first < std::uint32_t(height); first += kRowsPerJob) {
                const std::uint32_t end = std::min(first + kRowsPerJob, std::uint32_t(height));
                jobs.push_back(QtConcurrent::run(QThreadPool::globalInstance(),
                    [&lowest, first, end] { rowSumsRange(lowest, lowest, first, end); }));
            }
            // The jobs hold a reference to the local view and the upload needs every row finished,
            // so nothing may go on before all are done.
            for (QFuture<void>& job : jobs)
                job.waitForFinished();
        }
        OglTextureDesc desc = Image::textureDescFor(lowest);
        // Sums outgrow the range of the pixels they come from: 4096 texels of value 20 reach
        // 81920, beyond the 65504 a half float can hold. Hence full floats whatever the input's
        // format.
        desc.internalFormat = GL_RGBA32F;
        // The last row of a bottom-up surface has the lowest address, which is where the upload
        // must start reading.
        sums = OglAutoTexture::create(desc, lowest.row(height - 1), GL_RGBA);
        glFinish();
    }
};

SkyBoxBlur::SkyBoxBlur(OglUtils::OglContextData* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    K7Renderer::initRendererResources();
    impl_->copyProgram = blurProgram(*context, "copy.frag.glsl");
    impl_->verticalProgram = blurProgram(*context, "blur-vertical.frag.glsl");
    impl_->horizontalProgram = blurProgram(*context, "blur-horizontal.frag.glsl");
    // Without all three programs, blur hands back its input unchanged.
    impl_->valid = impl_->copyProgram && impl_->verticalProgram && impl_->horizontalProgram;
}

SkyBoxBlur::~SkyBoxBlur() = default;

bool SkyBoxBlur::isValid() const
{
    return impl_->valid;
}

std::uint32_t SkyBoxBlur::renderedLevelCount(std::uint32_t width, std::uint32_t height)
{
    // Counts halvings of the longer side down to 1: 1024 x 512 gives 10, so levels 0 to 9 are
    // drawn and the 1 x 1 level of the full chain is not. A longer side of 1 or 0 gives 0.
    std::uint32_t size = std::max(width, height), levels = 0;
    while (size >>= 1)
        ++levels;
    return levels;
}

std::vector<std::uint32_t> SkyBoxBlur::sourceHeights(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint32_t> heights;
    std::uint32_t h = height;
    // Halving rounds up, so a nonzero height never reaches 0: 8 x 5 gives 5, 3, 2. The loop in
    // blur computes the same sequence on its own, so a change to one needs the other.
    for (std::uint32_t i = 0; i < renderedLevelCount(width, height); ++i, h = (h + 1) >> 1)
        heights.push_back(h);
    return heights;
}

std::uint32_t SkyBoxBlur::rowSumJobCount(std::uint32_t rows)
{
    // Rounds up so that a short last band gets its own job: 300 rows make 3 jobs, of 128, 128 and
    // 44 rows. Zero means the caller does the sums itself, as for 255 rows.
    return rows < kRowsOnCallingThread ? 0 : (rows + kRowsPerJob - 1) / kRowsPerJob;
}

OGLHelpers::SharedTexture SkyBoxBlur::blur(const OGLHelpers::SharedTexture& input)
{
    if (!impl_->valid || !input)
        return input;
    const OglTextureDesc inputDesc = input->desc();
    const std::uint32_t width = inputDesc.width;
    OglTextureDesc resultDesc = inputDesc;
    // The horizontal pass attaches single levels of the result, so they must exist even if the
    // input has none.
    resultDesc.flags |= OglTextureDesc::Mipmaps;
    auto result = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(resultDesc));

    OglAutoTexture source[2];
    source[0] = OglAutoTexture::create(sized(inputDesc, width, inputDesc.height));
    impl_->copyPass(input->id(), source[0], 0);
    OglAutoTexture vertical;
    OglAutoTexture sums;
    // Sized for the first and tallest step; later heights never grow, so one allocation serves
    // them all.
    const Image::Surface rows = Image::Surface::allocate(Image::descriptorForTexture(source[0].texture()), 64);
    if (!rows.hasData())
        throw std::bad_alloc();
    int cur = 0;
    std::uint32_t height = inputDesc.height;
    const std::uint32_t levels = renderedLevelCount(width, inputDesc.height);
    for (std::uint32_t i = 0; i < levels; ++i) {
        vertical = OglAutoTexture::create(sized(inputDesc, width, height));
        impl_->verticalPass(source[cur], vertical);
        impl_->rowSums(vertical, rows, sums);
        impl_->horizontalPass(sums, result->texture(), static_cast<int>(i));
        if (i + 1 == levels)
            break; // the next step's source would not be read
        height = (height + 1) >> 1;
        // The two slots alternate so that the old source stays alive while it is copied into the
        // new one. The copy is taken from the unblurred source, not from the vertical pass, so
        // blur does not pile up from level to level.
        cur = 1 - cur;
        source[cur] = OglAutoTexture::create(sized(inputDesc, width, height));
        impl_->copyPass(source[1 - cur].id(), source[cur], 0);
    }
    return result;
}

} // namespace Qvx
