#include "datapreview/src/MaterialStackComputation.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/IPreviewRenderer.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataExceptionLog.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "image/src/QImageConversion.h"
#include "k7widgets/src/ImageHelpers.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "previews/src/PreviewComputationHints.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/TexturesGroup.h"
#include "resources/src/ResourceScene.h"

#include <QOpenGLFramebufferObject>
#include <algorithm>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("StackComputation");
    return name;
}

const QString kDefaultPreview = QStringLiteral("__DEFAULT_PREVIEW__");

QImage placeholder()
{
    return checkerboardImage(128, 16, Qt::white, QColor(191, 191, 191));
}

uint32_t stackChannelTypes(const Object& stack)
{
    uint32_t types = 0;
    for (size_t i = 0; i < stack.arraySize("channels"); ++i)
        types |= uint32_t(stack.getObjectAt("channels", int32_t(i)).getIntValue("type"));
    return types;
}

int maxSamples()
{
    GLint samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return std::max(1, int(samples));
}

// The renderer's lists for a target of `size`. Taken before the target is bound: a renderer may do GL work of its
// own here (an environment change prefilters the new map through framebuffers of its own) and leave another
// framebuffer bound.
K7Renderer::DrawList sceneLists(IPreviewRenderer& renderer, const QSize& size, OglUtils::OglContextData& data)
{
    const K7Renderer::Camera::Viewport viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(size.width(), size.height()));
    K7Renderer::DrawList lists(K7Renderer::Shading);
    renderer.render(lists, viewport, data);
    return lists;
}

// Draws `lists` into the bound framebuffer of `size`, cleared to transparent black.
void drawInto(const K7Renderer::DrawList& lists, const IPreviewRenderer& renderer, const QSize& size,
    OglUtils::OglContextData& data)
{
    const float ratio[2] = { 1.f, 1.f };
    const int extent[2] = { size.width(), size.height() };
    const K7Renderer::FrameDescription frame(extent, GL_RGBA8, ratio);
    const float clear[4] = { 0.f, 0.f, 0.f, 0.f };
    frame.clear(data, clear, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    K7Renderer::drawQueues(lists, 0, K7Renderer::DrawList::kBucketCount, renderer.renderParameters().camera, frame,
        K7Renderer::FrameRenderParameters {}, data);
}

// The scene's picture: multisampled at the preview size (resolved unless one sample), else at the supersampled
// size.
QImage renderPicture(IPreviewRenderer& renderer, const PreviewComputationHints& hints, OglUtils::OglContextData& data)
{
    const bool multisampled = hints.multisample != 0;
    const QSize size = multisampled ? hints.size : hints.renderSize();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setTextureTarget(GL_TEXTURE_2D);
    if (multisampled)
        format.setSamples(hints.samples > 1 ? std::min(hints.samples, maxSamples()) : 0);
    const K7Renderer::DrawList lists = sceneLists(renderer, size, data);
    auto framebuffer = std::make_unique<QOpenGLFramebufferObject>(size, format);
    data.resetStates();
    framebuffer->bind();
    drawInto(lists, renderer, size, data);
    framebuffer->release();
    data.resetStates();
    if (multisampled && hints.samples > 1) {
        auto resolved = std::make_unique<QOpenGLFramebufferObject>(size, GL_TEXTURE_2D);
        QOpenGLFramebufferObject::blitFramebuffer(resolved.get(), QRect(QPoint(), size), framebuffer.get(),
            QRect(QPoint(), size), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        framebuffer = std::move(resolved);
    }
    return framebuffer->toImage();
}

// Level 0 of a channel texture, read back into a surface of its own format and converted; null when there is no
// texture or it cannot be read. A name this context does not know (a context outside the engine's share group)
// would read back whatever memory the surface held.
QImage readChannel(const OglUtils::OglTexture& texture)
{
    if (texture.id == 0 || texture.desc.width == 0 || texture.desc.height == 0 || !glIsTexture(texture.id))
        return {};
    Image::Surface surface;
    if (!Image::surfaceFromGLTexture(texture, surface))
        return {};
    return Image::toQImage(surface);
}

} // namespace

struct MaterialStackComputation::Impl_
{
    std::shared_ptr<DataContext> document;
    Object stack;
    IPreviewRenderer* renderer = nullptr;
    IEngineFrontEnd* engine = nullptr;
};

MaterialStackComputation::MaterialStackComputation(
    std::shared_ptr<DataContext> document, const Object& stack, IPreviewRenderer* renderer, IEngineFrontEnd* engine)
    : impl_(std::make_unique<Impl_>())
{
    impl_->document = std::move(document);
    impl_->stack = stack;
    impl_->renderer = renderer;
    impl_->engine = engine;
}

MaterialStackComputation::~MaterialStackComputation() = default;

int32_t MaterialStackComputation::cacheVersion() const
{
    return impl_->renderer ? previewRendererVersion(*impl_->renderer) : previewRendererVersion(QByteArray());
}

QMap<QString, QImage> MaterialStackComputation::compute(const PreviewComputationHints& hints)
{
    QMap<QString, QImage> previews;
    previews.insert(kDefaultPreview, placeholder());
    Impl_& d = *impl_;
    if (!d.renderer || !d.engine || !hints.isValid())
        return previews;
    // Through the previews' service when there is one: it adds the collision mesh that strokes seen in 3D are
    // placed with; the scene alone otherwise.
    IDataPreview* service = IDataPreview::instance();
    if (service && service->engine() == d.engine) {
        service->setScene(d.renderer->mesh());
    } else {
        SceneResources resources;
        resources.meshScene = d.renderer->mesh();
        d.engine->setSceneResources(resources);
    }
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
        std::vector<PreviewChannelOutput> outputs;
        try {
            const PaintData::Int2 resolution = d.stack.parent().getInt2Member("resolutionLog2");
            outputs = renderStackChannels(d.stack.context()->root(), d.stack, stackChannelTypes(d.stack), *d.engine,
                QSize(resolution[0], resolution[1]));
            TexturesGroup::Channels channels;
            for (const PreviewChannelOutput& output : outputs)
                channels[int(output.channelType)] = output.result;
            d.renderer->texturesGroup().setTextures(QString(), channels);
            previews.insert(kDefaultPreview, renderPicture(*d.renderer, hints, data));
            const QSize renderSize = hints.renderSize();
            for (const PreviewChannelOutput& output : outputs) {
                const OglUtils::OglTexture texture = output.result->texture();
                QImage image = readChannel(texture);
                if (image.isNull())
                    continue;
                if (image.size() != renderSize)
                    image = image.scaled(renderSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                previews.insert(QString(channelIdentifier(int(output.channelType))).toLower(), image);
            }
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
        outputs.clear();
        d.renderer->clearTextures();
    });
    return previews;
}

} // namespace Qvx
