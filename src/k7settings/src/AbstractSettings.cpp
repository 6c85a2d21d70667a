#include "k7settings/src/AbstractSettings.h"

namespace Qvx {

AbstractSettings::AbstractSettings() = default;

// A page widget that never joined a dialog has no other owner.
AbstractSettings::~AbstractSettings()
{
    if (widget_ && !widget_->parent())
        delete widget_.data();
}

QWidget* AbstractSettings::widget()
{
    if (!built_) {
        built_ = true;
        widget_ = createWidget();
    }
    return widget_;
}

} // namespace Qvx
