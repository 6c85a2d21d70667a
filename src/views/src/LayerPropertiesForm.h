#pragma once

#include <QSize>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace Qvx {

// The view's resizable scroll area ("scrollArea" in "widget_layout") and the column of its content frame
// ("verticalLayout_2" of "scrollAreaContent", spacing 4, no margins), which is returned.
QVBoxLayout* buildScrolledColumn(QWidget* view);

// The frame of an effect's or a fill's properties panel: the view named `rootName`, sized and titled "Layer
// properties" by the caller's translation, holding a resizable scroll area whose content column has a group title
// (`titleName`, `title`), the returned "properties" widget, and a stretch below so the controls stay at the top.
QWidget* buildLayerPropertiesForm(QWidget* view, const QString& rootName, const QSize& size, const QString& windowTitle,
    const char* titleName, const QString& title);

} // namespace Qvx
