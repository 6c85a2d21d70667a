#pragma once

#include <QWidget>
#include <functional>

class QScrollArea;

namespace Qvx {

class ActionEditor;

// A preview panel for the pop-up, built over the viewer's settings; null when the kind of preview is not
// available (the pop-up then shows none).
using ToolPopupPreviewFactory = std::function<QWidget*(QObject* viewerSettings)>;
// Installed by the previews' module; an empty function restores the factory answering null.
void setStrokePreviewFactory(ToolPopupPreviewFactory factory);
void setMaterialPreviewFactory(ToolPopupPreviewFactory factory);

// The current tool's parameters under the cursor: the edited action's panel (without preset menu) with its
// stroke and material previews in a scroll area. It swallows its own keys and clicks so that nothing reaches
// the viewport behind it, asks to be closed on Escape, and tells its host which of its points goes under the
// cursor. The paint viewer hosts, places and hides it in a frameless floating dock. GUI thread only.
class ToolPropertiesPopup : public QWidget
{
    Q_OBJECT

public:
    ToolPropertiesPopup(QObject* viewerSettings, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ToolPropertiesPopup() override;

    QSize sizeHint() const override;
    // In the pop-up's coordinates: (10, 10) inside the "tabs" of the editor's current page, or of the
    // pop-up itself when the page has none.
    QPoint anchorPoint() const;

    ActionEditor* editor() const;
    QScrollArea* scrollArea() const;

signals:
    void closeRequest();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl_;
    Impl_* impl_;
};

} // namespace Qvx
