#pragma once

// A viewport editor plug-in of the paint editor: made once at start-up from a factory given the paint editor's
// entity world, kept until the paint editor goes (before the world), and free to hand out one widget for the
// plug-in section of the tool bar and one for the viewers area. The widgets belong to where they are put, which
// may delete them first: a plug-in keeps only guarded pointers to them. GUI thread only.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

class PaintEditorPlugin : public QObject
{
    Q_OBJECT

public:
    ~PaintEditorPlugin() override = default;

    // Placed in the tool bar's plug-in section; empty for none.
    virtual std::unique_ptr<QWidget> createToolBarWidget() { return nullptr; }
    // Placed in the viewers area once the application has started; empty for none.
    virtual std::unique_ptr<QWidget> createViewportWidget() { return nullptr; }
};

using PaintEditorPluginFactory = std::function<std::unique_ptr<PaintEditorPlugin>(ecs::World&)>;

} // namespace Qvx
