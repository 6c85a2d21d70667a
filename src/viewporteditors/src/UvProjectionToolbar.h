#pragma once

// The tool bar of the UV projection editor: show or hide the 2D gizmo, its handle size, flip the projection
// along the screen's axes, move the pivot back to the middle and reset the whole transform. It holds no
// document state: it turns clicks into signals, and answers whether the gizmo is shown and which handle size
// is chosen. GUI thread only.

#include <QFrame>
#include <QMetaType>

class QToolButton;

namespace Qvx {

class ToolButtonMenu;

class UvProjectionToolbar : public QFrame
{
    Q_OBJECT

public:
    enum HandleSize
    {
        Small = 0,
        Medium = 1,
        Large = 2,
    };
    Q_ENUM(HandleSize)

    explicit UvProjectionToolbar(QWidget* parent = nullptr);
    ~UvProjectionToolbar() override;

    bool isGizmoShown() const;
    void toggleGizmo();
    HandleSize handleSize() const;
    // Selects the matching entry and emits changeHandleSize; a value without an entry changes nothing.
    void setHandleSize(HandleSize size);

signals:
    void showGizmo(bool show);
    void hFlip();
    void vFlip();
    void reset();
    void resetPivot();
    void changeHandleSize(Qvx::UvProjectionToolbar::HandleSize size);

private:
    QToolButton* showHide_;
    QToolButton* horizontalFlip_;
    QToolButton* verticalFlip_;
    QToolButton* resetTransform_;
    QToolButton* resetPivot_;
    ToolButtonMenu* handlesSize_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::UvProjectionToolbar::HandleSize)
