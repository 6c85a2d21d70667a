#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace Qvx {

namespace Image {
class Surface;
}

// A layered image document (a ".psd" file) as the surfaces writer fills it: groups and layers in the order
// they are added, nested through their parents, then written at once. Identifiers are the document's own
// 16-bit layer ids. One thread uses a document.
class LayeredDocument
{
public:
    virtual ~LayeredDocument() = default;

    virtual std::uint16_t addGroup(const QString& name) = 0;
    virtual std::uint16_t addLayer(const QString& name) = 0;
    virtual bool setParent(std::uint16_t id, std::uint16_t parentId) = 0;
    virtual bool setLayerImage(std::uint16_t layerId, const Image::Surface& surface) = 0;
    virtual bool write(QIODevice* device) = 0;
};

using LayeredDocumentFactory = std::function<std::unique_ptr<LayeredDocument>()>;

// The maker of layered documents that writers use unless given their own; the layered image module installs
// it at start-up. Empty until then: layered maps are then refused at `finish`. Set it before writers run.
void setLayeredDocumentFactory(LayeredDocumentFactory factory);
LayeredDocumentFactory layeredDocumentFactory();

} // namespace Qvx
