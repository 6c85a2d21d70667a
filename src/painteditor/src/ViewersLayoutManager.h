#pragma once

// The paint editor's two viewers in its splitter, the 3D view and the texture view, and the four layout
// commands of the tool bar's drop-down "layout-selector": both views ("LayoutSplit", F1), "Layout3DOnly" (F2),
// "Layout2DOnly" (F3) and "LayoutSwap" (F4). The chosen layout and the views' order live in the application
// settings ("LastViewersLayout", "SwappedLayoutState"). In the visualisation mode only the 3D view shows, and
// its display mode follows the engine: 2 while it computes, 1 once a synchronous render holds the result.
//
// Made once by the paint editor when the application has started; GUI thread only.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

class QAction;
class QFrame;
class QSplitter;

namespace Qvx {

class PaintViewer;
class PaintViewerCore;
class ToolButtonMenu;

class ViewersLayoutManager : public QObject
{
    Q_OBJECT

public:
    enum Layout : int
    {
        Layout3DOnly = 0,
        Layout2DOnly = 1,
        LayoutSplit = 2,
        LayoutSwap = 3,
    };

    static const char* const kSwappedKey; // "SwappedLayoutState"
    static const char* const kLastLayoutKey; // "LastViewersLayout"

    ViewersLayoutManager(QSplitter* splitter, PaintViewerCore* core);
    // Stores the current layout and deletes both viewers.
    ~ViewersLayoutManager() override;

    void setActionsEnabled(bool enabled);
    // The frame the tool bar shows, holding the selector.
    QFrame* selectorFrame() const;
    ToolButtonMenu* selector() const;
    PaintViewer* viewer3D() const;
    PaintViewer* textureViewer() const;
    int currentLayout() const;
    QList<QAction*> actions() const;

public slots:
    void onNewViewersLayoutSelected(QVariant value);
    void onUserManipulationChanged(bool userActive);
    void onUiModeChanged();
    void onEngineComputationEnd();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
