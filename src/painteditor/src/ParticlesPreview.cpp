/*
 * Shows the particles of a physics-emitter brush as blended point sprites in the viewports. When
 * the engine reports a status change and is not busy, the edited action's emitter is looked up and
 * its particles are copied through the mirror reader into two float lists, one for 3D positions
 * and one for UVs. A later draw picks the list for its camera, uploads it into a vertex buffer
 * that grows on demand, and queues one draw item with its own copy of the parameters. GL objects
 * are created lazily by the first draws, because the constructor does not need a current context.
 */
#include "painteditor/src/ParticlesPreview.h"

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineIntegration.h"
#include "image/src/Surface.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "paintedition/src/IEditionDelegate.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawItem.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/ShaderResources.h"

#include <QImage>
#include <cstring>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("ParticlesPreview");
    return name;
}

// Counted in floats, like the sizes upload compares it with: 48 floats are 16 points of three.
constexpr uint32_t kInitialCapacity = 48;
// Three floats per vertex for both lists, which is why the UV points carry a third coordinate. The
// zero entry ends the array.
const OglUtils::VertexAttributeDesc kLayout[] = { { OglUtils::Position, 3, 0, 0 }, { 0, 0, 0, 0 } };
const OglUtils::OglSamplerParam kSpriteSampler[] = { { GL_TEXTURE_WRAP_S, GL_REPEAT }, { GL_TEXTURE_WRAP_T, GL_REPEAT },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR } };

// The values behind the shader's uniforms. Impl_ keeps the lasting ones; draw copies the struct
// and fills in the camera and the screen height for its view.
struct ParticlesParameters
{
    float screenHeight = 0.f;
    float toolSize = 1.f;
    float opacity = 1.f;
    int32_t brushSizeSpace = 0;
    OglUtils::OglTexture texture;
    K7Renderer::Camera camera;
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Element i of an array of floats strided in bytes.
const unsigned char* bytesAt(const float* array, uint32_t i, uint32_t stride)
{
    return reinterpret_cast<const unsigned char*>(array) + size_t(i) * stride;
}

float readFloat(const Object& object, const char* member)
{
    return object.getPrimitive(member).floatValue();
}

} // namespace

// A QObject so that it can be the context of the engine connection, which then ends when this
// object is destroyed.
class ParticlesPreview::Impl_ : public QObject
{
public:
    Impl_(ecs::World& world, ParticlesPreview* preview)
        : entity(K7Renderer::registerRenderable(world, preview, 12u, K7Renderer::RenderableSpace::Also3D))
    {
    }
    ~Impl_() override
    {
        // The texture is deleted by hand, so a GL context must be current here once a draw has
        // loaded the sprite.
        if (parameters.texture.id != 0)
            glDeleteTextures(1, &parameters.texture.id);
    }

    void update_()
    {
        // Held weakly: the preview does not keep a closed project's engine alive, and a status
        // change after its end reads nothing.
        const std::shared_ptr<EngineIntegration> engine = integration.lock();
        if (!engine || engine->isEngineBusy())
            return; // the second call, at the frame's end, reads
        const std::shared_ptr<IEditionDelegate> edition = engine->editionDelegate();
        read(edition ? edition->editedAction() : Object());
    }

    void read(const Object& action)
    {
        Object emitter;
        const ToolPresenter tool(action);
        // Any other emitter type, or an invalid tool, leaves the emitter null, which ends in empty
        // lists.
        if (tool.isValid() && tool.emitterType() == ToolPresenter::PhysicsEmitter)
            emitter = tool.stampsEmitter();
        // Cleared before the early return, so that switching to a tool without physics particles
        // does not leave the previous ones on display.
        positions3D.clear();
        positions2D.clear();
        if (emitter.isNull() || !mirrors)
            return;
        // The reader may hand over several batches; their points are appended in order. Positions
        // and UVs are strided in bytes and copied out with memcpy, so the source needs no float
        // alignment.
        const bool found = mirrors(emitter.uid(), [this](const ParticleBatch& batch) {
            for (uint32_t i = 0; i < batch.count; ++i) {
                float p[3];
                std::memcpy(p, bytesAt(batch.positions, i, batch.positionStride), sizeof p);
                positions3D.insert(positions3D.end(), { p[0], p[1], p[2] });
                // A batch without UVs adds to the 3D list alone, so the two lists can differ in
                // length and must not be indexed in parallel.
                if (batch.uvs) {
                    float uv[2];
                    std::memcpy(uv, bytesAt(batch.uvs, i, batch.uvStride), sizeof uv);
                    positions2D.insert(positions2D.end(), { uv[0], uv[1], 0.f });
                }
            }
        });
        if (found)
            emit owner->updateViewers();
    }

    // Creates whatever is still missing, with the context current. On false, draw skips the frame
    // and the next one tries again.
    bool prepare(OglUtils::OglContextData& context)
    {
        if (parameters.texture.id == 0) {
            const QImage sprite = QImage(QStringLiteral(":/particle.png")).convertToFormat(QImage::Format_RGBA8888);
            if (!sprite.isNull()) {
                const Image::Surface surface = Image::Surface::wrap(
                    const_cast<uchar*>(sprite.constBits()), Image::SurfaceDescriptor(sprite.size(), Image::RGBA8));
                parameters.texture = Image::textureFromSurface(surface);
            }
        }
        if (!program)
            program = K7Renderer::loadRenderableProgram(QStringLiteral("particlesPreview"), context);
        if (!buffer) {
            capacity = kInitialCapacity;
            buffer = std::make_unique<OglUtils::VertexBuffer>(capacity, kLayout);
            buffer->upload(nullptr, GL_DYNAMIC_DRAW);
        }
        return program && parameters.texture.id != 0 && buffer;
    }

    // Needs a non-empty list and a successful prepare: a zero-length mapping is a GL error, and
    // doubling a capacity of 0 would never end.
    void upload(const std::vector<float>& list)
    {
        const uint32_t n = uint32_t(list.size());
        uint32_t grown = capacity;
        // Doubling keeps reallocations rare: 20 points are 60 floats, so 48 becomes 96, and the
        // buffer then serves up to 32 points. It never shrinks.
        while (grown < n)
            grown *= 2;
        if (grown != capacity) {
            buffer.reset();
            capacity = grown;
            buffer = std::make_unique<OglUtils::VertexBuffer>(capacity, kLayout);
            buffer->upload(nullptr, GL_DYNAMIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer->id());
        const GLsizeiptr bytes = GLsizeiptr(sizeof(float) * n);
        if (void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT)) {
            std::memcpy(mapped, list.data(), size_t(bytes));
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    ParticlesPreview* owner = nullptr;
    std::vector<float> positions3D;
    std::vector<float> positions2D;
    uint32_t capacity = 0;
    std::weak_ptr<EngineIntegration> integration;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    ParticlesParameters parameters;
    std::unique_ptr<OglUtils::VertexBuffer> buffer;
    ecs::ScopedEntity entity;
    EmitterMirrorReader mirrors;
    QMetaObject::Connection statusConnection;
    // Impl_ embeds ParticlesParameters, so its own heap allocation needs the same alignment.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

ParticlesPreview::ParticlesPreview(ecs::World& world)
{
    initPaintEditorResources();
    initShaderResources(); // the fragment stage imports lib-utils.glsl
    impl_ = std::make_unique<Impl_>(world, this);
    // read signals through owner, so it must be set before any engine or reader is attached.
    impl_->owner = this;
}

ParticlesPreview::~ParticlesPreview() = default;

void ParticlesPreview::setEngineIntegration(const std::shared_ptr<EngineIntegration>& integration)
{
    Impl_& d = *impl_;
    // Dropped first, so a replaced engine no longer triggers reads. A null integration leaves the
    // preview disconnected.
    QObject::disconnect(d.statusConnection);
    d.integration = integration;
    if (integration)
        d.statusConnection
            = connect(integration.get(), &EngineIntegration::engineStatusChanged, &d, [&d] { d.update_(); });
}

void ParticlesPreview::setMirrorReader(EmitterMirrorReader reader)
{
    impl_->mirrors = std::move(reader);
}

void ParticlesPreview::updateFromTool(const Object& tool, float particleOpacity, float particleSizeCoefficient)
{
    const ToolPresenter presenter(tool);
    // An invalid tool or a missing brush keeps the previous values.
    if (!presenter.isValid())
        return;
    const Object brush = presenter.brush();
    if (brush.isNull())
        return;
    // Defaults for a failed read: if brushSize throws, both stay 0; if only brushSizeSpace throws,
    // the size already read is kept.
    float size = 0.f;
    int32_t space = 0;
    try {
        size = readFloat(brush, "brushSize");
        space = brush.getIntValue("brushSizeSpace");
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
    ParticlesParameters& p = impl_->parameters;
    // A brush size of 12 with a coefficient of 0.5 gives 6.
    p.toolSize = size * particleSizeCoefficient;
    p.opacity = particleOpacity;
    p.brushSizeSpace = space;
}

void ParticlesPreview::readParticles(const Object& action)
{
    // Unlike the status-driven path, this does not check whether the engine is busy.
    impl_->read(action);
}

const std::vector<float>& ParticlesPreview::positions3D() const
{
    return impl_->positions3D;
}

const std::vector<float>& ParticlesPreview::positions2D() const
{
    return impl_->positions2D;
}

uint32_t ParticlesPreview::bufferCapacity() const
{
    return impl_->capacity;
}

float ParticlesPreview::toolSize() const
{
    return impl_->parameters.toolSize;
}

float ParticlesPreview::opacity() const
{
    return impl_->parameters.opacity;
}

int32_t ParticlesPreview::brushSizeSpace() const
{
    return impl_->parameters.brushSizeSpace;
}

void ParticlesPreview::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.prepare(context))
        return;
    // Camera bit 8 selects the UV points; every other camera gets the 3D ones.
    const std::vector<float>& points = (parameters.cameraMaskBits() & 8u) ? d.positions2D : d.positions3D;
    if (points.empty())
        return;
    d.upload(points);

    // The item's uniforms are set after this call returns, so it shares ownership of a snapshot
    // that later tool changes cannot alter.
    auto values = std::make_shared<ParticlesParameters>(d.parameters);
    values->camera = parameters.camera;
    const K7Renderer::Region pixels
        = parameters.frame ? parameters.frame->toPixelRect(parameters.camera) : parameters.camera.viewport;
    values->screenHeight = float(pixels.max().y() - pixels.min().y());

    K7Renderer::DrawItem item;
    // A borrowed pointer: the buffer must outlive the use of this item.
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.buffer.get());
    item.primitive = GL_POINTS;
    item.useCount = true;
    // Three floats make a point: 60 floats draw 20.
    item.count = int32_t(points.size() / 3);
    item.program = d.program;
    item.setUniforms = [values](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                           const K7Renderer::RendererParameters&) {
        const ParticlesParameters& u = *values;
        OglUtils::setFloat(binder.uniform("screen_height"), u.screenHeight);
        OglUtils::setFloat(binder.uniform("tool_size"), u.toolSize);
        OglUtils::setFloat(binder.uniform("opacity"), u.opacity);
        OglUtils::setInt(binder.uniform("brush_size_space"), u.brushSizeSpace);
        OglUtils::setMat4(binder.uniform("modelview_matrix"), u.camera.view.data());
        OglUtils::setMat4(binder.uniform("projection_matrix"), u.camera.projection.data());
        OglUtils::setInt(binder.uniform("convert_to_srgb_opt"), 1);
        textures.bind(binder, "particle_texture", u.texture, std::begin(kSpriteSampler), std::end(kSpriteSampler));
    };
    item.setStates = [](OglUtils::OglStates* states) {
        states->set(OglUtils::OglStates::DepthTest, true);
        // Depth is tested but not written, so the scene hides particles behind it while
        // overlapping sprites do not cut each other out.
        states->depthMask = false;
        states->set(OglUtils::OglStates::Blend, true);
        states->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Lets the vertex stage set each sprite's size.
        states->set(OglUtils::OglStates::ProgramPointSize, true);
        states->set(OglUtils::OglStates::CullFace, true);
    };
    list.add(6, std::move(item));
}

} // namespace Qvx
