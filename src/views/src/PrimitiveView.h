#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class PrimitiveEditor;

// The smallest data view: edits one primitive member of its Object through one exchangeable editor that its
// owner chooses. It reloads when a direct member of the Object changes; showing a value never writes it back,
// and each user change leaves as set_object_primitive_requested for the owner's controller to name and apply.
//
// GUI thread only.
class PrimitiveView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit PrimitiveView(QWidget* parent = nullptr);
    ~PrimitiveView() override;

    PrimitiveEditor* editor() const;
    QString memberName() const;

    // Stores the member name; a null editor keeps the current one, otherwise as setEditor(editor).
    void setEditor(const QString& memberName, PrimitiveEditor* editor);
    // Takes ownership, deletes the previous editor and reloads, so the new editor shows the member at once. A null
    // editor only removes the current one.
    void setEditor(PrimitiveEditor* editor);

public slots:
    virtual void onEditorValueChanged(Qvx::Primitive value);

protected:
    void updateFromData(const Object& object) override;
    // The editor keeps its last value while the view is disabled.
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
