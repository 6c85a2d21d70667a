#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The descriptive attributes of a procedural's graph, read-only: description, category, author, author URL (a
// link when it is a URL), tags and physical size. Given a DataProcedural; reads only its "urlToTvsRes". GUI
// thread only.
class TavrelAttributesView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit TavrelAttributesView(QWidget* parent = nullptr);
    ~TavrelAttributesView() override;

    // "%1x%2x%3" of the three sizes, shortest general notation; empty when their product is 0.
    static QString sizeText(const float size[3]);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
