#pragma once

// The textures a viewport shader's parameters draw from the resources the user bound to them: the entry of one
// material sampler (its 28 channel producers in the material's texture group), the stamps that keep unchanged
// bitmap and colour textures in place, the shader declarations the refresh reads, and the deferred write of a
// resolved tweak URL back into the document.
//
// Threads: the GUI thread. Producers run inside the viewer's draw with its GL context current; completions and
// tweak writes arrive through the event loop.
#include "data/src/Object.h"
#include "painteditor/src/ResourceSamplerService.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector4D>
#include <QWeakPointer>
#include <array>
#include <cstdint>

namespace Qvx {

class GraphicsScene;
class ResourceShader;
class TexturesGroup;

// The 28 single-bit channel types, ascending.
const std::array<int, 28>& customTextureChannelTypes();

// The sampler parameters and material samplers a shader declares (its variant 0, every stage, the first
// declaration of each name), read under the caller's read lock of the shader.
struct ShaderSamplerDeclarations
{
    QList<QPair<QString, QVariantMap>> parameters;
    // Name and requested size in texels (0 when none is declared), in declaration order.
    QList<QPair<QString, int>> materialSamplers;

    static ShaderSamplerDeclarations read(ResourceShader& shader);
};

// boost's hash_combine of a zero seed with the hash of the URL's UTF-8 bytes.
uint64_t urlStamp(const QString& url);
// The stamp folded with the colour's components, r, g, b, a.
uint64_t colorStamp(uint64_t stamp, const QVector4D& color);
// The parameter's "default_color" (a QVector4D, or a list of 3 or 4 numbers), else mid grey, opaque.
QVector4D defaultParameterColor(const ShaderSamplerDeclarations& declarations, const QString& identifier);
// log2 of the highest bit of the declared size, clamped to the engine's minimum and maximum paint sizes; the
// minimum when no size is declared.
int materialSamplerSizeLog2(int declaredSize);
// The absolute URL text of a resource; empty for null.
QString absoluteResourceUrlText(const QObject* resource);

struct CustomTexture
{
    CustomTexture(GraphicsScene* scene, TexturesGroup* group, const QString& name);
    // Removes the entry's channel keys from its group first.
    ~CustomTexture();
    CustomTexture(const CustomTexture&) = delete;
    CustomTexture& operator=(const CustomTexture&) = delete;

    // Rebinds the entry to the resource (null unbinds) at a size of base-2 logarithms; nothing when neither
    // changed. A resource puts one producer per channel into the group.
    void setResource(QObject* resource, const QSize& size);
    void clearTextures();
    // The producer's body: a texture handed over once, or null while the service works.
    OGLHelpers::SharedTexture channelTexture(const QPointer<QObject>& resource, const QSize& size, int channel);
    // A background request's result; dropped when the entry was rebound meanwhile.
    void onChannelTexturesReady(
        const QPointer<QObject>& resource, const QSize& size, const IResourceSamplerService::ChannelTextures& result);

    GraphicsScene* scene;
    TexturesGroup* group;
    QString name;
    QString resourceUrl;
    QSize resolutionLog2 { -1, -1 };
    QMap<int, OGLHelpers::SharedTexture> readyTextures;
    QSet<int> pendingChannels;
    // The entry itself, for completions that may outlive it.
    QWeakPointer<CustomTexture> self;
};

// Writes a resolved tweak URL into the tweak's "value" one event-loop turn after the frame that resolved it,
// through the data notifications and outside the undo stack; a value already equal is only notified.
struct TweakValueWriter
{
    Object tweak;
    QString url;

    void operator()() const;
    // A 1 ms single-shot timer on the calling thread's event loop.
    static void schedule(const Object& tweak, const QString& url);
};

} // namespace Qvx
