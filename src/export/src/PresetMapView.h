#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <QVariant>
#include <memory>

class QLineEdit;

namespace Qvx {

class MapID;

// The editor of one output map of an export preset: a drag grip, the file-name pattern with a menu of
// placeholders, one slot per destination channel (an input map is dropped on a slot and a component chosen
// from a menu), and buttons to duplicate and remove the map. It changes the map only through edit requests.
//
// GUI thread only.
class PresetMapView : public AbstractDataView
{
    Q_OBJECT
public:
    explicit PresetMapView(QWidget* parent = nullptr);
    ~PresetMapView() override;

    // Whether the three colour channels show as separate R, G and B slots.
    void setSplit(bool split);
    bool isSplit() const;
    // Whether the editor lets the user collapse them (false: shown split, forced).
    bool canCollapse() const;

    QLineEdit* pathEditor() const;
    // The channel slots in layout order.
    QList<QWidget*> channelSlots() const;

    class Impl_;

signals:
    void duplicateRequested();
    void removeRequested();
    void moveMapRequested(Qvx::Object srcMap, Qvx::Object destMap, bool after);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 0; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<Impl_> impl_;
};

// The label of a component ("Red", "Green", "Blue", "Alpha", "Grayscale", "RGB"); empty for other values.
QString componentLabel(int component);
// Pops the menu of the components `source` offers at `globalPosition`: the chosen one, or invalid.
QVariant chooseSourceComponent(QWidget* parent, const MapID& source, bool allowRgb, const QPoint& globalPosition);

} // namespace Qvx
