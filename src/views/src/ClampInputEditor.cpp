/*
 * Maps an Enum value to a check box and back, keeping no copy of the value: setValue ticks the box
 * silently, and a toggle by the user emits the new Enum.
 */
#include "views/src/ClampInputEditor.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"

#include <QCheckBox>

namespace Qvx {

ClampInputEditor::ClampInputEditor(const QString& label)
    : box_(std::make_unique<QCheckBox>(label))
{
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(box_.get(), &QCheckBox::toggled, this, &ClampInputEditor::onValueChanged);
}

ClampInputEditor::~ClampInputEditor() = default;

void ClampInputEditor::setValue(const Primitive& value)
{
    try {
        // Only 1 ticks the box; another number, such as 0 or 2, shows as unticked.
        const bool on = value.enumValue().value == 1;
        // Keeps a value set from outside from being emitted again as an edit through
        // onValueChanged.
        SignalsBlocker blocker(box_.get());
        box_->setChecked(on);
    } catch (const DataException& error) {
        logCaught(kLevelsViewLog, __FILE__, __LINE__, error);
    }
}

QWidget* ClampInputEditor::widget()
{
    return box_.get();
}

void ClampInputEditor::onValueChanged(bool checked)
{
    emit valueChanged(Primitive(PaintData::EnumBase(checked ? 1 : 0)));
}

} // namespace Qvx
