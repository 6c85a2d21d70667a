#pragma once

// One additional, labelled stack of a texture set, as a small row under the texture set's name: its label, an
// icon of its kind (paint or mask, through the style property "type") and the style properties "used" and
// "selected" (the application's edited stack). It edits nothing; the texture-set row it sits in handles the
// clicks on it.
//
// GUI thread only.
#include "dataviews/src/AbstractDataView.h"

namespace Qvx {

class MaterialStackView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit MaterialStackView(QWidget* parent = nullptr);
    ~MaterialStackView() override;

public slots:
    void onEditedStackChanged(Qvx::Object stack);

protected:
    void updateFromData(const Object& stack) override;
    void clearData() override;
    int watchMode() const override { return 0; }

private:
    class Impl_;
    Impl_* impl_ = nullptr;
};

} // namespace Qvx
