/*
 * Lays out swatch buttons in the order they are added and turns a press on one into triggered with
 * its tag. The constructor registers the tag's meta-type first, so the signal's argument can be
 * stored or queued.
 */
#include "widgets/src/ColorPalette.h"

#include "widgets/src/ColorPaletteButton.h"

#include <QHBoxLayout>
#include <mutex>

namespace Qvx {

struct ColorPalette::Impl
{
    QHBoxLayout* layout = nullptr;
};

void registerColorTagType()
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<PaintData::DataLayerColorTag>("Qvx::PaintData::DataLayerColorTag"); });
}

ColorPalette::ColorPalette(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl>())
{
    registerColorTagType();
    impl_->layout = new QHBoxLayout(this);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
    impl_->layout->setSpacing(1);
    impl_->layout->insertStretch(0, 0);
}

ColorPalette::~ColorPalette() = default;

void ColorPalette::addColor(PaintData::DataLayerColorTag tag)
{
    auto* button = new ColorPaletteButton();
    button->setColor(static_cast<int>(tag));
    // Before the stretch, which stays last.
    impl_->layout->insertWidget(impl_->layout->count() - 1, button);
    connect(button, &QToolButton::pressed, this, [this, tag] { emit triggered(tag); });
}

} // namespace Qvx
