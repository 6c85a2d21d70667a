#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <QWidget>

class QDockWidget;
class QStackedWidget;

namespace Qvx {

class AbstractDataView;

// The "Properties" dock: a stack of panels, one per kind of edition target (0 none, 1 an action, 2 a layer),
// whose front panel follows the application state's edition target. The dock's title is "Properties", or
// "Properties - <the front panel's window title>", and follows the front panel's title as it changes. The
// panels come from the paint editor, which registers the action panel and the layer panel after creating the
// dock; the page of kind 0 says "No properties found". Created once at application start; GUI thread only.
class EditionTargetProperties : public QObject
{
    Q_OBJECT

public:
    EditionTargetProperties();
    ~EditionTargetProperties() override;

    // A panel already registered for the kind leaves the stack, not deleted; the new one joins it (reparented).
    void setTargetWidget(QWidget* panel, int kind);

    QStackedWidget* content() const;
    // Null when the main window refused the dock.
    QDockWidget* dock() const;

    class Impl_;

private:
    Impl_* impl_;
};

// The panel of a layer as edition target: the view registered for "DataLayerBase", titled with the layer's
// label. It follows the edition target itself, before the dock does (it is made first).
class LayerPropertiesEditor : public QWidget
{
    Q_OBJECT

public:
    explicit LayerPropertiesEditor(QWidget* parent = nullptr);
    ~LayerPropertiesEditor() override;

    AbstractDataView* view() const;

private:
    void onEditionTargetChanged(const Object& target);

    AbstractDataView* view_ = nullptr;
};

} // namespace Qvx
