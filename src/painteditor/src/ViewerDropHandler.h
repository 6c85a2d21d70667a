#pragma once

// The drag and drop of shelf resources onto one viewer. A material or smart material dropped on a mesh makes a
// new layer of it on the texture set under the cursor; with Control held it goes to the portion of the mesh that
// has the ID-map colour under the cursor (a new layer with a mask), and the viewer shows the ID map while Control
// is held. An environment image dropped anywhere becomes the viewport's environment. While a drag is accepted
// the viewer draws a help box that explains the two material gestures.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QPoint>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QFont;
class QImage;
class QSize;
class QWidget;

namespace Qvx {

class AbstractResource;
class IViewerDropFilters;
namespace OglUtils {
class OglContextData;
}
namespace OGLHelpers {
struct OverlayTexture;
}

class ViewerDropHandler
{
public:
    enum Kind
    {
        NoDrag = 0,
        MaterialDrag = 1,
        EnvironmentDrag = 2,
    };
    using MaterialPick = std::optional<Object>;
    using PortionPick = std::optional<std::pair<Object, std::array<float, 3>>>;
    static constexpr int kHelpHeight = 50;

    // What the handler asks of the viewer core and the viewer settings.
    struct Target
    {
        std::function<const IViewerDropFilters*()> filters;
        std::function<bool(const QPoint&, const std::function<bool(const MaterialPick&)>&)> pickMaterial;
        std::function<bool(const QPoint&, const std::function<bool(const PortionPick&)>&)> pickMaterialPortion;
        // Nothing given clears the highlight; the answers tell whether something was given.
        std::function<bool(const MaterialPick&)> highlightMaterial;
        std::function<bool(const PortionPick&)> highlightMaterialPortion;
        std::function<int()> displayMode;
        std::function<void(int)> setDisplayMode;
        std::function<int()> meshMapUsage;
        std::function<void(int)> setMeshMapUsage;
        std::function<void(AbstractResource*, const Object&)> newLayer;
        std::function<void(AbstractResource*, const Object&, const std::array<float, 3>&)> newLayerAndMask;
        // Writes "cubemapUrl" of the viewer settings.
        std::function<void(const QString&)> setEnvironmentUrl;
    };

    explicit ViewerDropHandler(Target target);
    ~ViewerDropHandler();
    ViewerDropHandler(const ViewerDropHandler&) = delete;
    ViewerDropHandler& operator=(const ViewerDropHandler&) = delete;

    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave(QDragLeaveEvent* event);
    void drop(QDropEvent* event);

    int kind() const { return kind_; }
    AbstractResource* resource() const { return resource_; }

    // The help box's texts and size for the widget's font.
    static QString keyPrefix();
    static QSize helpSize(const QFont& font);
    static void paintHelp(QImage& image, const QFont& font);
    // Draws the help box at the top-left corner while a drag is accepted; the texture is cached.
    void drawHelp(QWidget* widget, OglUtils::OglContextData& context);
    // The help texture, with its context current.
    void releaseHelp();

private:
    bool track(const QPoint& position, Qt::KeyboardModifiers modifiers);
    void endDrag();

    Target target_;
    AbstractResource* resource_ = nullptr;
    int savedDisplayMode_ = 2;
    int savedMeshMapUsage_ = 0;
    int kind_ = NoDrag;
    // The viewer's Qt GL headers and GLEW do not meet: the overlay cache is held by pointer.
    struct OverlayDeleter
    {
        void operator()(OGLHelpers::OverlayTexture* overlay) const;
    };
    std::unique_ptr<OGLHelpers::OverlayTexture, OverlayDeleter> helpOverlay_;
};

} // namespace Qvx
