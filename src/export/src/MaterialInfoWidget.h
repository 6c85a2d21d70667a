#pragma once

#include "data/src/Object.h"
#include "export/src/ExporterConfiguration.h"
#include "resources/src/AbstractResource.h"

#include <QFrame>
#include <QList>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Qvx {

class ComboBox;
class ElidedLabel;
class Slider;
struct ExportPlaceholders;

// One row of the map export dialog's texture-set list: one material stack with its selection box, its
// output size (the document size or another power of two of the same aspect), the file names the current
// preset writes for it, and a padding override for this texture set alone.
//
// GUI thread only; registry updates arrive queued.
class MaterialInfoWidget : public QFrame
{
    Q_OBJECT
public:
    MaterialInfoWidget(const Object& stack, bool selected, ExportPlaceholders* placeholders,
        const ExporterConfiguration::TextureSetSettings& settings);
    ~MaterialInfoWidget() override;

    bool isSelected() const;
    void setSelected(bool selected);
    // Lists the output maps of that preset.
    void setPreset(const QUrl& presetUrl);
    // Takes the dialog's common padding unless this row overrides it.
    void applyCommonPadding(uint32_t kind, uint32_t width);
    // The row's settings under its texture-set name (only when selected), then its selection.
    void saveSettings(ExporterConfiguration* configuration) const;
    // The texture-set name, the key of the row's settings: the material and stack label joined by "_".
    QString textureSetName() const;
    // The resolved file names listed, in order.
    QStringList mapNames() const;

    const Object& stack() const;
    QCheckBox* selectionBox() const;
    ComboBox* outputSizeBox() const;
    QCheckBox* paddingOverrideBox() const;
    ComboBox* paddingBox() const;
    Slider* dilationSlider() const;
    ElidedLabel* nameLabel() const;

signals:
    void exportStateChanged(bool selected);

public slots:
    void onResourceUpdated(Qvx::WeakResourcePtr resource);
    void updateOverridePaddingStatus();
    void updateDilationStatus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMapList();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The padding kinds 0, 4, 2, 1, 3 with their labels, each kind as item data and its help as tooltip.
void fillPaddingChoices(QComboBox* combo);
// Whole pixels from 0 to 256 on the track, up to 8192 typed.
void setupDilationSlider(Slider* slider);
// Whether a padding kind takes a width (1, 2 and 3).
bool paddingTakesWidth(uint32_t kind);
// The power-of-two sizes of `material`'s aspect within the engine's limits, largest first; the entry of the
// override's width when within the limits, else of the document size, becomes current.
void fillResolutionChoices(QComboBox* combo, const Object& material, const QSize& overrideLog2);

} // namespace Qvx
