#pragma once

// The picture of what the edited brush tool paints: a copy of the tool paints one sample stroke on a plane in a
// private document rendered by a private paint engine ("StrokePreview"), and the user may scribble test strokes
// into it with the left button. A particle brush's animation runs until three seconds in, and jumps there on
// any change of the project's document. Tools that are not brushes, or none, leave the last picture.
//
// GUI thread only; the private engine runs on the engine thread and is reached through its integration only.
#include "dataviews/src/AbstractDataView.h"

namespace Qvx {

class DataContext;
class EngineIntegration;

class StrokePreview : public AbstractDataView
{
    Q_OBJECT
public:
    StrokePreview();
    ~StrokePreview() override;

    // The private document, the group of its paint layer that holds the tool's copy, and the private engine
    // (null without an engine thread).
    DataContext* previewDocument() const;
    Object previewGroup() const;
    EngineIntegration* engineIntegration() const;
    QWidget* glWidget() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    class Impl_;
    Impl_* impl_;
};

} // namespace Qvx
