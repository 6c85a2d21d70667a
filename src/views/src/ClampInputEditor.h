#pragma once

#include "views/src/PrimitiveEditor.h"

#include <memory>

class QCheckBox;

namespace Qvx {

// The levels view's editor of its "clamp" Enum: a check box, ticked for 1, that reports 1 or 0.
class ClampInputEditor : public PrimitiveEditor
{
    Q_OBJECT

public:
    explicit ClampInputEditor(const QString& label);
    ~ClampInputEditor() override;

    // A value that is no Enum is logged on "Levels View" and leaves the box as it was.
    void setValue(const Primitive& value) override;
    QWidget* widget() override;

public slots:
    void onValueChanged(bool checked);

private:
    std::unique_ptr<QCheckBox> box_;
};

} // namespace Qvx
