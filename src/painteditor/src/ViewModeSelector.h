#pragma once

// The one list of what a viewport shows, shared by the dock's mode combo box and each viewport's: "Lighting"
// (the lit material), "Single channel" (the edited stack's channels, the combined normal, the edited layer's
// mask) and "Mesh maps" (the seven maps and "Other..."). Every combo box has the same model and its own
// ComboBoxDelegate; the first that still exists is the one every query reads. A user's activation in any of
// them emits viewerModeChanged; the selections the dock makes emit nothing.
//
// GUI thread only.
#include "painteditor/src/DisplaySettingsServices.h"

#include <QItemDelegate>
#include <QPointer>
#include <array>
#include <vector>

class QStandardItemModel;

namespace Qvx {

// Section headers in the normal text colour, entries indented by four spaces and elided on the right, a gray
// centre line for a separator.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxDelegate(QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ViewModeSelector : public IViewModeSelector
{
    Q_OBJECT

public:
    // The rows of one section: its first entry, one past the last that stepping visits, one past its last.
    struct ModeRange
    {
        int begin = 0;
        int cycleEnd = 0;
        int end = 0;
    };

    // `comboBox` becomes the reference combo box.
    explicit ViewModeSelector(QComboBox* comboBox, QObject* parent = nullptr);
    ~ViewModeSelector() override;

    // Joins at the reference combo box's row without emitting.
    void addComboBox(QComboBox* comboBox) override;
    QList<QComboBox*> comboBoxes() const override;
    // The edited stack and edition target of the application.
    void rebuildEntries();
    int currentMode() const;
    int currentSoloChannel() const;
    int currentAdditionalMap() const;
    // The last row of the section whose data equals `value`, else the section's first entry.
    void selectEntry(int mode, const QVariant& value);
    // Wraps inside the current section, never onto "Other..."; from "Other..." to the first map.
    void cycle(int offset);
    void setComboBoxesEnabled(bool enabled);
    ModeRange range(int mode) const { return ranges_[size_t(mode)]; }
    QStandardItemModel* model() const { return model_; }

    void rebuild(const Object& stack, const Object& textureSet) override;
    void selectSoloChannel(uint32_t channelType) override;
    void selectMeshMap(int usage) override;
    void selectMaterial() override;
    int selectedGroup() const override { return currentMode(); }
    uint32_t selectedChannel() const override { return uint32_t(currentSoloChannel()); }
    int selectedMeshMap() const override { return currentAdditionalMap(); }
    void step(int offset) override { cycle(offset); }
    void setEnabled(bool enabled) override { setComboBoxesEnabled(enabled); }

public slots:
    void comboboxIndexChanged(int newIndex);

private:
    std::vector<QComboBox*> live() const;
    QComboBox* reference() const;
    int modeOfRow(int row) const;
    void build(const Object& stack);

    std::vector<QPointer<QComboBox>> comboBoxes_;
    std::array<ModeRange, 3> ranges_ {};
    QStandardItemModel* model_;
};

} // namespace Qvx
