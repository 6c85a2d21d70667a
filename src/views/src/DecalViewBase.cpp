/*
 * Connects the view to its DecalControls: updateFromData has the action's first hit shown, and the
 * four toggled slots turn a button switched on into a request with that button's granularity
 * number, 0 to 3.
 */
#include "views/src/DecalViewBase.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"

namespace Qvx {

DecalViewBase::DecalViewBase(QWidget* parent, const LogChannel& channel)
    : AbstractDataView(parent)
    , channel_(channel)
{
}

DecalViewBase::~DecalViewBase() = default;

PrimitiveView* DecalViewBase::colorView() const
{
    return controls_.color;
}

PrimitiveEditor* DecalViewBase::colorEditor() const
{
    return controls_.editor();
}

void DecalViewBase::updateFromData(const Object& object)
{
    try {
        // firstHit handles a missing hit itself and returns null; the catch here covers failed
        // reads inside refresh, such as the hit's granularity.
        controls_.refresh(detail::DecalControls::firstHit(object, channel_));
    } catch (const DataException& error) {
        logCaught(channel_, __FILE__, __LINE__, error);
    }
}

void DecalViewBase::clearData() { }

int DecalViewBase::watchMode() const
{
    return 0;
}

// The numbers here and below must match the button order in DecalControls::refresh, or a click
// would come back as another button checked.
void DecalViewBase::on_polygon_toggled(bool checked)
{
    detail::DecalControls::requestGranularity(this, checked, 0, channel_);
}

void DecalViewBase::on_triangle_toggled(bool checked)
{
    detail::DecalControls::requestGranularity(this, checked, 1, channel_);
}

void DecalViewBase::on_element_toggled(bool checked)
{
    detail::DecalControls::requestGranularity(this, checked, 2, channel_);
}

void DecalViewBase::on_uvchunk_toggled(bool checked)
{
    detail::DecalControls::requestGranularity(this, checked, 3, channel_);
}

} // namespace Qvx
