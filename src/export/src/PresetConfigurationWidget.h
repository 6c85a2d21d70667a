#pragma once

#include <QWidget>
#include <memory>

class QAbstractItemView;

namespace Qvx {

class PresetConfigurationView;

// The editor of the export presets on the shelves: the preset list (add, duplicate, rename, remove through
// the shelf agent), the output maps of the selected preset, and the input maps (document channels, mesh maps,
// converted maps) that are dragged onto the channels of output maps. It edits a private copy of the selected
// preset and saves every change batch into the preset file at once; there is no undo.
//
// GUI thread only.
class PresetConfigurationWidget : public QWidget
{
    Q_OBJECT
public:
    PresetConfigurationWidget();
    ~PresetConfigurationWidget() override;

    PresetConfigurationView* mapsView() const;
    QAbstractItemView* presetList() const;
    // 0 document channels, 1 mesh maps, 2 converted maps.
    QAbstractItemView* inputList(int index) const;

    class Impl_;

public slots:
    void on_addPresetButton_pressed();
    void on_duplicatePresetButton_pressed();
    void on_removePresetButton_pressed();

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
