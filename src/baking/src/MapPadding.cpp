/*
 * Fills the uncovered texels of a float RGBA map by drawing full-screen passes into framebuffers
 * and reading the results back into surfaces. Dilation runs first, tile by tile, and gives the
 * texels it fills an alpha of 1, so that diffusion afterwards treats them as covered. Diffusion
 * halves the map into a pyramid, fills the coarsest level by recursion on the GPU, then composites
 * each finer level over the coarser one. Colour is premultiplied by alpha on the way in, which is
 * what lets plain sums and averages weight texels by coverage.
 */
#include "baking/src/MapPadding.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/TiledImage.h"
#include "oglutils/src/OglInclude.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <algorithm>
#include <vector>

namespace Qvx::Baking {

namespace {

// The pyramid's coarsest level never exceeds this, whatever tile size the caller passed.
constexpr int coarsestBound = 1024;

// The bodies below use QVX_IN, QVX_SAMPLE and QVX_FRAGCOLOR without defining them, so they rely on
// the prologue joined on here.
QByteArray fragment(const char* body)
{
    return fragmentPrologue() + body;
}

// The clamp keeps linear filtering from reaching past the used corner of a texture that is larger
// than the level it holds. A uv_clamp of 1, as used for the coarsest level, leaves coordinates up
// to 1 unchanged.
const char* const clampedCopyBody = "QVX_IN(vec2, texCoord)\n"
                                    "QVX_IN(vec2, position)\n"
                                    "uniform sampler2D base_tex;\n"
                                    "uniform vec2 uv_clamp;\n"
                                    "void main() { QVX_FRAGCOLOR = QVX_SAMPLE(base_tex, min(texCoord, uv_clamp)); }\n";

const char* const copyBody = "QVX_IN(vec2, texCoord)\n"
                             "QVX_IN(vec2, position)\n"
                             "uniform sampler2D base_tex;\n"
                             "void main() { QVX_FRAGCOLOR = QVX_SAMPLE(base_tex, position); }\n";

// One pass grows the covered area by at most one texel. A texel with alpha of at least 0.5 is
// kept; otherwise its own value is dropped for the sum of its eight neighbours divided by their
// summed alpha. Two neighbours of red 0.2 and 0.6, both with alpha 1, sum to 0.8 over 2 and give
// red 0.4 with alpha 1. If the neighbours have no coverage the texel becomes zero and can still be
// filled by a later pass.
const char* const dilationBody
    = "QVX_IN(vec2, texCoord)\n"
      "QVX_IN(vec2, position)\n"
      "uniform sampler2D base_tex;\n"
      "uniform vec2 uv_step;\n"
      "const vec2 around[8] = vec2[8](vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0), vec2(-1.0, 1.0),\n"
      "    vec2(-1.0, 0.0), vec2(-1.0, -1.0), vec2(0.0, -1.0), vec2(1.0, -1.0));\n"
      "void main()\n"
      "{\n"
      "    vec4 accum = QVX_SAMPLE(base_tex, position);\n"
      "    if (accum.a < 0.5) {\n"
      "        accum = vec4(0.0);\n"
      "        for (int i = 0; i < 8; ++i)\n"
      "            accum += QVX_SAMPLE(base_tex, position + uv_step * around[i]);\n"
      "        if (accum.a != 0.0)\n"
      "            accum /= accum.a;\n"
      "    }\n"
      "    QVX_FRAGCOLOR = accum;\n"
      "}\n";

// Only base_tex needs the clamp, since its level may fill just a corner of the texture. prev_tex
// is allocated at exactly the coarser level's size and is read whole.
const char* const clampedCompositeBody = "QVX_IN(vec2, texCoord)\n"
                                         "QVX_IN(vec2, position)\n"
                                         "uniform sampler2D base_tex;\n"
                                         "uniform sampler2D prev_tex;\n"
                                         "uniform vec2 uv_clamp;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    vec4 prev = QVX_SAMPLE(prev_tex, position);\n"
                                         "    vec4 base = QVX_SAMPLE(base_tex, min(texCoord, uv_clamp));\n"
                                         "    QVX_FRAGCOLOR = (1.0 - base.a) * prev + base;\n"
                                         "}\n";

// Premultiplied compositing: base stays where its alpha is 1, and prev shows through by the
// remainder elsewhere. Base red 0.1 with alpha 0.25 over an opaque red of 0.8 gives 0.75 * 0.8 +
// 0.1 = 0.7. Over a prev alpha of 1 the resulting alpha is 1 too, so the finer levels need no
// division of their own.
const char* const compositeBody = "QVX_IN(vec2, texCoord)\n"
                                  "QVX_IN(vec2, position)\n"
                                  "uniform sampler2D base_tex;\n"
                                  "uniform sampler2D prev_tex;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    vec4 prev = QVX_SAMPLE(prev_tex, position);\n"
                                  "    vec4 base = QVX_SAMPLE(base_tex, texCoord);\n"
                                  "    QVX_FRAGCOLOR = (1.0 - base.a) * prev + base;\n"
                                  "}\n";

// The recursive fill can leave alpha below 1, with the colour still scaled by it. Dividing undoes
// that: red 0.05 at alpha 0.25 becomes 0.2. An alpha of 0, as in a map with no coverage at all,
// skips the division, and the texel still ends opaque.
const char* const normalisationBody = "QVX_IN(vec2, texCoord)\n"
                                      "QVX_IN(vec2, position)\n"
                                      "uniform sampler2D prev_tex;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    vec4 prev = QVX_SAMPLE(prev_tex, texCoord);\n"
                                      "    if (prev.a != 0.0)\n"
                                      "        prev.rgb = prev.rgb / prev.a;\n"
                                      "    QVX_FRAGCOLOR = vec4(prev.rgb, 1.0);\n"
                                      "}\n";

GLuint build(const char* body)
{
    return createProgram(fullViewportVertexSource(), fragment(body));
}

// The program must be current, because glUniform2f acts on the current one. A name that is not an
// active uniform gives location -1, which OpenGL ignores without an error, so a misspelt name goes
// unnoticed.
void setVec2(GLuint program, const char* name, float x, float y)
{
    glUniform2f(glGetUniformLocation(program, name), x, y);
}

// The viewport confines the draw to a width x height corner of the bound framebuffer, and texels
// beyond it keep their values. fillLevel depends on this to keep a small level inside a larger
// texture.
void drawPass(GLuint program, int width, int height)
{
    glViewport(0, 0, width, height);
    drawFullScreenTriangle(program);
}

using Framebuffer = std::unique_ptr<QOpenGLFramebufferObject>;

// The new framebuffer is left bound, and diffuseLevels draws into it without binding it again;
// creating another one in between would redirect those draws. The clear makes texels that are
// never drawn count as uncovered.
Framebuffer makeFramebuffer(int width, int height, const QOpenGLFramebufferObjectFormat& format)
{
    auto framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    framebuffer->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return framebuffer;
}

SurfacePtr readTurned(QOpenGLFramebufferObject& framebuffer, int width, int height)
{
    auto surface
        = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(width, height, Image::RGBA32F), 64));
    readFramebufferTurned(framebuffer, *surface);
    return surface;
}

// Copies the rows of `source` into `destination` (same format, at least as large), each with its own stride.
void copyInto(const Surfaces::Surface& source, Surfaces::Surface& destination)
{
    // Only the pixels' own bytes are copied, not the padding at the end of a row. Destination
    // texels outside the source's extent keep what they held, so an enlargement has to be cleared
    // beforehand.
    const std::size_t bytes = std::size_t(Image::bytesPerPixel(source.format())) * std::size_t(source.width());
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(source.row(y), bytes, destination.row(y));
}

SurfacePtr newLevel(const Surfaces::Surface& like, int width, int height)
{
    Image::SurfaceDescriptor descriptor = like.descriptor();
    descriptor.width = width;
    descriptor.height = height;
    // The copied pitch belongs to the width of `like`, not to the new one.
    descriptor.pitch = 0;
    return SurfacePtr::create(Surfaces::Surface::allocate(descriptor, 64));
}

// Dilation needs whole tiles. Diffusion also needs each halving exact and each level above the tile size a whole number
// of tiles: otherwise texels right of or below the last whole tile are never filled, and linear sampling at a ratio
// above 2 skips texels (a lone covered texel could vanish from the pyramid). Such maps are diffused inside an
// enlargement whose extra texels are empty, which adds no colour, and cropped back.
int paddedExtent(int extent, int tileSize, int halvings)
{
    // An extent that fits in one tile only has to be a multiple of the halving factor. With tiles
    // of 1024 and one halving, 1500 has a step of 2048 and becomes (1500 + 2047) / 2048 * 2048 =
    // 2048, while 601 has a step of 2 and becomes 602.
    const int step = (extent > tileSize ? tileSize : 1) << halvings;
    return (extent + step - 1) / step * step;
}

SurfacePtr emptyLevel(const Surfaces::Surface& like, int width, int height)
{
    SurfacePtr level = newLevel(like, width, height);
    // Four floats per texel hold only for RGBA32F, the one format pad lets through.
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<float*>(level->row(y)), std::size_t(width) * 4, 0.0f);
    return level;
}

// Calls draw(source tile, destination tile) for every pair of the matched tilings of two pyramid levels.
template <class Draw>
void eachTilePair(const SurfacePtr& source, const SurfacePtr& destination, int tileSize, Draw draw)
{
    // If the two levels cannot be tiled alike, draw is not called and the destination keeps its
    // contents.
    TiledImagePtr from, to;
    if (!makeMatchingTilings(tileSize, 0, source, destination, from, to))
        return;
    int columns = 0, rows = 0;
    to->gridSize(&columns, &rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            draw(from->tile(r, c), to->tile(r, c));
}

} // namespace

struct MapPadding::Impl_
{
    // These three programs live as long as the MapPadding; the dilation and copy programs are
    // built and released where they are used.
    GLuint clampedComposite = 0;
    GLuint normalisation = 0;
    GLuint composite = 0;
    // Borrowed from the caller of pad and null outside it, so the methods below can run only
    // during a pad call.
    const QOpenGLFramebufferObjectFormat* format = nullptr;

    void dilate(SurfacePtr& image, int tileSize, int width);
    void dilateTiles(SurfacePtr& image, int tileSize, int width);
    void diffuse(SurfacePtr& image, int tileSize);
    void diffuseLevels(SurfacePtr& image, int tileSize);
    void fillAndNormalise(QOpenGLFramebufferObject& target, int width, int height);
    void fillLevel(QOpenGLFramebufferObject& source, QOpenGLFramebufferObject& destination, int width, int height);
};

MapPadding::MapPadding()
    : impl_(std::make_unique<Impl_>())
{
    impl_->clampedComposite = build(clampedCompositeBody);
    impl_->normalisation = build(normalisationBody);
    impl_->composite = build(compositeBody);
}

MapPadding::~MapPadding()
{
    releaseProgram(impl_->clampedComposite);
    releaseProgram(impl_->normalisation);
    releaseProgram(impl_->composite);
}

void MapPadding::pad(
    SurfacePtr& image, int tileSize, int dilationWidth, bool diffuse, const QOpenGLFramebufferObjectFormat& format)
{
    // The helpers assume 32-bit float RGBA, and paddedExtent divides by a step made from the tile
    // size, so other formats and sizes below 1 stop here, before any OpenGL call.
    if (!image || !image->hasData() || image->format() != Image::RGBA32F || tileSize <= 0
        || (dilationWidth <= 0 && !diffuse))
        return;
    impl_->format = &format;
    GLuint vertexArray = 0;
    // A core profile context refuses to draw without a vertex array bound, so one is kept bound
    // for all the passes.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The shaders do their own compositing; fixed-function blending would mix their results with
    // the cleared target. These three states stay disabled on return.
    glDisable(GL_BLEND);

    // A negative pitch means the rows run backwards in memory. The passes work on the flipped
    // view, and the second flip restores the order on whichever surface `image` points to by then,
    // since dilation replaces it.
    const bool turned = image->pitch() < 0;
    if (turned)
        image->flipVertically();
    if (dilationWidth > 0)
        impl_->dilate(image, tileSize, dilationWidth);
    if (diffuse)
        impl_->diffuse(image, tileSize);
    if (turned)
        image->flipVertically();

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    impl_->format = nullptr;
}

void MapPadding::Impl_::dilate(SurfacePtr& image, int tileSize, int width)
{
    // Texels right of or below the last whole tile would belong to no tile and stay undilated.
    const int enlargedWidth = paddedExtent(image->width(), tileSize, 0);
    const int enlargedHeight = paddedExtent(image->height(), tileSize, 0);
    if (enlargedWidth == image->width() && enlargedHeight == image->height()) {
        dilateTiles(image, tileSize, width);
        return;
    }
    // The original is copied into an empty enlargement at its first row and column, so the added
    // texels lie to the right and below and carry no coverage that could bleed in.
    SurfacePtr enlarged = emptyLevel(*image, enlargedWidth, enlargedHeight);
    copyInto(*image, *enlarged);
    dilateTiles(enlarged, tileSize, width);
    image = cropSurface(*enlarged, QRect(0, 0, image->width(), image->height()));
}

// Each source tile carries a margin as wide as the number of passes. A texel's final value depends
// on texels at most that far away, so the inner part comes out as if the whole map had been
// dilated at once. Results go to a separate surface, because neighbouring tiles must still read
// undilated texels in their margins.
void MapPadding::Impl_::dilateTiles(SurfacePtr& image, int tileSize, int width)
{
    const TiledImage source(image, QSize(tileSize, tileSize), QSize(width, width));
    Image::SurfaceDescriptor descriptor = image->descriptor();
    descriptor.pitch = 0;
    TiledImage destination(descriptor, QSize(tileSize, tileSize), QSize(0, 0));
    int columns = 0, rows = 0;
    source.gridSize(&columns, &rows);
    const GLuint program = build(dilationBody);
    const QSize inner = source.tileSize();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const SurfacePtr tile = source.tile(r, c);
            const SharedTexture texture = uploadTexture(*tile);
            const int w = tile->width();
            const int h = tile->height();
            Framebuffer ping = makeFramebuffer(w, h, *format);
            Framebuffer pong = makeFramebuffer(w, h, *format);
            glUseProgram(program);
            // One texel of the widened tile, margin included, since that is the texture being
            // sampled.
            setVec2(program, "uv_step", 1.0f / float(w), 1.0f / float(h));
            GLuint input = texture.name();
            // The two framebuffers alternate because a texture must not be sampled while it is
            // being drawn to. Even passes write ping and odd ones pong: a width of 3 writes ping,
            // pong, ping, which is why an odd width reads its result from ping.
            for (int i = 0; i < width; ++i) {
                QOpenGLFramebufferObject& target = (i % 2 == 0) ? *ping : *pong;
                target.bind();
                bindSampler(program, 0, input, "base_tex", GL_NEAREST);
                drawPass(program, w, h);
                input = target.texture();
            }
            glUseProgram(0);
            QOpenGLFramebufferObject& last = (width % 2 == 1) ? *ping : *pong;
            const SurfacePtr result = readTurned(last, w, h);
            // The tile without its margin, copied once from the read-back.
            copyInto(result->view(c > 0 ? width : 0, r > 0 ? width : 0, inner.width(), inner.height()),
                *destination.tile(r, c));
        }
    }
    releaseProgram(program);
    image = destination.image();
}

// A 3000 x 3000 map takes two halvings (1500, 750) to fit the bound. With tiles of 1024 the step
// is 1024 << 2 = 4096, so it is diffused as 4096 x 4096 with levels of 4096, 2048 and 1024.
void MapPadding::Impl_::diffuse(SurfacePtr& image, int tileSize)
{
    int halvings = 0;
    while (
        exceedsTile(std::max(image->width() >> halvings, 1), std::max(image->height() >> halvings, 1), coarsestBound))
        ++halvings;
    const int width = paddedExtent(image->width(), tileSize, halvings);
    const int height = paddedExtent(image->height(), tileSize, halvings);
    if (width == image->width() && height == image->height()) {
        diffuseLevels(image, tileSize);
        return;
    }
    SurfacePtr enlarged = emptyLevel(*image, width, height);
    copyInto(*image, *enlarged);
    diffuseLevels(enlarged, tileSize);
    // Unlike dilation, diffusion writes its result back into the surface it was given.
    copyInto(enlarged->view(0, 0, image->width(), image->height()), *image);
}

void MapPadding::Impl_::diffuseLevels(SurfacePtr& image, int tileSize)
{
    // Level 0 is the map itself, not a copy, so the last composite below overwrites it. A map
    // within the bound has just this level, which is then filled directly as the coarsest.
    std::vector<SurfacePtr> levels { image };
    while (exceedsTile(levels.back(), coarsestBound))
        levels.push_back(newLevel(
            *levels.back(), std::max(levels.back()->width() / 2, 1), std::max(levels.back()->height() / 2, 1)));

    const GLuint copy = build(copyBody);
    for (std::size_t k = 1; k < levels.size(); ++k) {
        eachTilePair(levels[k - 1], levels[k], tileSize, [&](const SurfacePtr& from, const SurfacePtr& target) {
            const SharedTexture texture = uploadTexture(*from);
            Framebuffer framebuffer = makeFramebuffer(target->width(), target->height(), *format);
            glUseProgram(copy);
            // At an exact halving a target texel's centre falls on the corner shared by four
            // source texels, so one linear sample averages all four. Target texel 0 of 512 has its
            // centre at 0.5 / 512 = 1 / 1024, midway between source texels 0 and 1. One covered
            // texel of the four leaves a quarter of its alpha and colour.
            bindSampler(copy, 0, texture.name(), "base_tex", GL_LINEAR);
            drawPass(copy, target->width(), target->height());
            glUseProgram(0);
            copyInto(*readTurned(*framebuffer, target->width(), target->height()), *target);
        });
    }
    releaseProgram(copy);

    {
        const SurfacePtr& coarsest = levels.back();
        const int w = coarsest->width();
        const int h = coarsest->height();
        const SharedTexture texture = uploadTexture(*coarsest);
        Framebuffer framebuffer = makeFramebuffer(w, h, *format);
        const GLuint clampedCopy = build(clampedCopyBody);
        glUseProgram(clampedCopy);
        // Source and target have the same size here, so nearest sampling copies the texels
        // unchanged.
        bindSampler(clampedCopy, 0, texture.name(), "base_tex", GL_NEAREST);
        setVec2(clampedCopy, "uv_clamp", 1.0f, 1.0f);
        setVec2(clampedCopy, "uv_size", 1.0f, 1.0f);
        drawPass(clampedCopy, w, h);
        glUseProgram(0);
        releaseProgram(clampedCopy);
        fillAndNormalise(*framebuffer, w, h);
        copyInto(*readTurned(*framebuffer, w, h), *coarsest);
    }

    // Runs from the second coarsest level down to 0; three levels give k = 1, then 0. With a
    // single level the test fails at once and the body does not run.
    for (std::size_t k = levels.size() - 1; k-- > 0;) {
        eachTilePair(levels[k + 1], levels[k], tileSize, [&](const SurfacePtr& from, const SurfacePtr& target) {
            const SharedTexture coarser = uploadTexture(*from);
            // The finer tile is uploaded before the draw because the read-back then replaces that
            // same tile. When the next finer level reads it, it is already filled.
            const SharedTexture finer = uploadTexture(*target);
            Framebuffer framebuffer = makeFramebuffer(target->width(), target->height(), *format);
            glUseProgram(composite);
            bindSampler(composite, 0, coarser.name(), "prev_tex", GL_LINEAR);
            bindSampler(composite, 1, finer.name(), "base_tex", GL_LINEAR);
            setVec2(composite, "uv_size", 1.0f, 1.0f);
            drawPass(composite, target->width(), target->height());
            glUseProgram(0);
            copyInto(*readTurned(*framebuffer, target->width(), target->height()), *target);
        });
    }
    image = levels.front();
}

// The fill goes to a scratch framebuffer and the normalisation draws back into target, so neither
// pass reads the texture it writes. The target then has alpha 1 throughout the level.
void MapPadding::Impl_::fillAndNormalise(QOpenGLFramebufferObject& target, int width, int height)
{
    Framebuffer scratch = makeFramebuffer(target.width(), target.height(), *format);
    fillLevel(target, *scratch, width, height);
    target.bind();
    glUseProgram(normalisation);
    bindSampler(normalisation, 0, scratch->texture(), "prev_tex", GL_LINEAR);
    setVec2(normalisation, "uv_size", 1.0f, 1.0f);
    drawPass(normalisation, width, height);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Fills the width x height corner of `source` into the same corner of `destination`, which must be
// a different framebuffer. `destination` first serves as scratch for the half-size copy; the
// recursion reads that copy and leaves the filled half level in `coarser`. Only then is
// `destination` overwritten with the source composited over `coarser`. The source is never
// written, so its texels are intact for that last step.
void MapPadding::Impl_::fillLevel(
    QOpenGLFramebufferObject& source, QOpenGLFramebufferObject& destination, int width, int height)
{
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    // Rounding up gives an odd level's last column a place: 5 shrinks to 3, 2, 1. An extent of 1
    // stays 1 while the other side goes on shrinking, so the recursion reaches 1 x 1 and ends.
    const int halfW = std::max((width + 1) / 2, 1);
    const int halfH = std::max((height + 1) / 2, 1);
    const float sourceW = float(source.width());
    const float sourceH = float(source.height());
    // The centre of the level's last texel, in coordinates of the whole source texture. A level 5
    // texels wide in a texture of 9 gives 4.5 / 9 = 0.5; sampling beyond that would blend in
    // texels outside the level.
    const float clampX = (float(w) - 0.5f) / sourceW;
    const float clampY = (float(h) - 0.5f) / sourceH;
    const float sizeX = float(w) / sourceW;
    const float sizeY = float(h) / sourceH;
    Framebuffer coarser = makeFramebuffer(halfW, halfH, *format);
    if (width > 1 || height > 1) {
        const GLuint clampedCopy = build(clampedCopyBody);
        // Creating `coarser` left that framebuffer bound, so the half-size copy would otherwise
        // land there.
        destination.bind();
        glUseProgram(clampedCopy);
        bindSampler(clampedCopy, 0, source.texture(), "base_tex", GL_LINEAR);
        setVec2(clampedCopy, "uv_clamp", clampX, clampY);
        setVec2(clampedCopy, "uv_size", sizeX, sizeY);
        drawPass(clampedCopy, halfW, halfH);
        glUseProgram(0);
        releaseProgram(clampedCopy);
        fillLevel(destination, *coarser, halfW, halfH);
    }
    // A 1 x 1 level composites over the transparent level that makeFramebuffer cleared.
    destination.bind();
    glUseProgram(clampedComposite);
    bindSampler(clampedComposite, 0, coarser->texture(), "prev_tex", GL_LINEAR);
    bindSampler(clampedComposite, 1, source.texture(), "base_tex", GL_LINEAR);
    setVec2(clampedComposite, "uv_clamp", clampX, clampY);
    setVec2(clampedComposite, "uv_size", sizeX, sizeY);
    drawPass(clampedComposite, w, h);
    glUseProgram(0);
    // Both units are released so that neither texture stays bound when its framebuffer is next
    // drawn to or deleted.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void finishBakeOutput(AbstractBakingContext& context, SurfacePtr& output, unsigned int dilationWidth, bool diffuse,
    const QOpenGLFramebufferObjectFormat& format)
{
    // Tested before MapPadding is created, so a cancelled bake builds no programs.
    if (context.isCanceled())
        return;
    {
        MapPadding padding;
        padding.pad(output, 1024, int(dilationWidth), diffuse, format);
    }
    output->flipVertically();
}

// Keeps the map's row order, unlike finishBakeOutput, which flips it after padding.
void padMap(int dilationWidth, bool diffuse, SurfacePtr& image)
{
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    MapPadding padding;
    padding.pad(image, 1024, dilationWidth, diffuse, format);
}

} // namespace Qvx::Baking
