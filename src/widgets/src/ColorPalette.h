#pragma once

// moc cannot read the enumerations' macro tables; it only needs the name.
#ifndef Q_MOC_RUN
#include "paintdata/src/DataEnums.h"
#endif

#include <QFrame>
#include <QMetaType>
#include <memory>

Q_DECLARE_METATYPE(Qvx::PaintData::DataLayerColorTag)

namespace Qvx {

// A row of the eight layer colour-tag swatches, in tag order with the free space to their right. A press (not a
// click) on a swatch emits its tag. The swatches' looks come from the application style sheet, which selects
// them as Qvx--ColorPaletteButton by their "color" property. GUI thread only.
class ColorPalette : public QFrame
{
    Q_OBJECT

public:
    explicit ColorPalette(QWidget* parent = nullptr);
    ~ColorPalette() override;

    void addColor(PaintData::DataLayerColorTag tag);

signals:
    void triggered(Qvx::PaintData::DataLayerColorTag tag);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers Qvx::PaintData::DataLayerColorTag with the meta-type system under that name; any number of calls.
void registerColorTagType();

} // namespace Qvx
