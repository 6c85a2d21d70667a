#pragma once

#include "dataviews/src/AbstractDataView.h"

namespace DataViewsTest {

// A view with no widgets of its own: only the base's requests, emitted by the tests.
class PlainView : public Qvx::AbstractDataView
{
    Q_OBJECT

public:
    using AbstractDataView::AbstractDataView;

protected:
    void updateFromData(const Qvx::Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 1; }
};

} // namespace DataViewsTest
