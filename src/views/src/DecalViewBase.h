#pragma once

#include "dataviews/src/AbstractDataView.h"
#include "log/src/LogManager.h"
#include "views/src/DecalControls.h"

namespace Qvx {

class PrimitiveEditor;
class PrimitiveView;

// What the geometry mask panel and the tool bar's geometry fill strip share: the mode buttons' slots (one
// "granularity" request per click on the first hit), the colour editor rule and the refresh, logged on the
// view's own channel. The two differ only in their forms. GUI thread only.
class DecalViewBase : public AbstractDataView
{
    Q_OBJECT

public:
    ~DecalViewBase() override;

    PrimitiveView* colorView() const;
    PrimitiveEditor* colorEditor() const;

protected:
    DecalViewBase(QWidget* parent, const LogChannel& channel);

    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

    detail::DecalControls controls_;

private slots:
    void on_polygon_toggled(bool checked);
    void on_triangle_toggled(bool checked);
    void on_element_toggled(bool checked);
    void on_uvchunk_toggled(bool checked);

private:
    const LogChannel channel_;
};

} // namespace Qvx
