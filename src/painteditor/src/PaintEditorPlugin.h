#pragma once

// A viewport editor plug-in of the paint editor: it works on the paint editor's entity world and may show a
// widget in the paint editor's tool bar and one over the texture view. GUI thread only.
#include <QObject>

class QWidget;

namespace Qvx {

class PaintEditorPlugin : public QObject
{
    Q_OBJECT

public:
    ~PaintEditorPlugin() override = default;

    // Placed in the tool bar's plug-in section; null for none.
    virtual QWidget* toolBarWidget() { return nullptr; }
    // Placed over the texture view; null for none.
    virtual QWidget* viewerWidget() { return nullptr; }
};

} // namespace Qvx
