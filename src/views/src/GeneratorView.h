#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The properties of a generator (a fill of tool type generator): the channels it writes (hidden inside a mask),
// the procedural package feeding its single procedural source, chosen in the "Generator" zone ("Set generator",
// "Clear generator", one undo step each), and that source's parameters through the procedural view, whose
// requests are forwarded as the view's own. A resource other than a procedural graph is refused with a warning.
// Data errors are logged on "Generator view". GUI thread only.
class GeneratorView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit GeneratorView(QWidget* parent = nullptr);
    ~GeneratorView() override;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
