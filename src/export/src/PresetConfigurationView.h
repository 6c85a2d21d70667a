#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class PresetMapView;

// The output maps of the export preset being edited: one map editor per map in stored order, buttons that add
// a grey, RGB or RGB-with-alpha map (their colour channels shown together or split), and the duplicate,
// remove and reorder requests of the editors. Every change is an edit request of the view.
//
// GUI thread only.
class PresetConfigurationView : public AbstractDataView
{
    Q_OBJECT
public:
    explicit PresetConfigurationView(QWidget* parent = nullptr);
    ~PresetConfigurationView() override;

    void setPresetName(const QString& name);
    QList<PresetMapView*> mapViews() const;

    class Impl_;

protected:
    void updateFromData(const Object& preset) override;
    void clearData() override;
    int watchMode() const override { return 1; }

private:
    std::unique_ptr<Impl_> impl_;
};

// `name`, else "<name>_<i>" with the first i from 1 that no map of `preset` uses as its pattern.
QByteArray uniqueMapPath(const Object& preset, const QString& name);
// The new position of a map moved from `from` onto the map at `onto`, before it or `after` it; -1 when it
// stays where it is (also when dropped on itself).
int movedMapIndex(int from, int onto, bool after);

} // namespace Qvx
