#pragma once

#include "paintedition/src/IEditionDelegate.h"

#include <memory>

class QUndoStack;

namespace Qvx {

class DataContext;
class StrokeModifier;

// The edition delegate of the brush tools (eraser, paint, projection, smudge, clone). The press adds one stroke
// to the edited stack as one undoable "Add stroke": into the stack's last action when the tool's settings are
// unchanged and the stroke may continue it, else into a copy of the tool appended as a new action. Moves add
// points through the stroke's builder; a straight line is made whole on the press. Main thread only.
class StrokeEditionDelegate : public IEditionDelegate
{
public:
    // `context` is the open document's; `undoStack` may be null; `strokeModifier` gives the line mode, the status
    // flags and the reference position. Neither is owned. `is2D`: the stroke is painted in the 2D (texture) view,
    // so it takes a 2D stroke camera; a camera of the other view is refused at the start, since its stroke would
    // land in the other view's space.
    StrokeEditionDelegate(const Object& tool, DataContext* context, QUndoStack* undoStack,
        StrokeModifier* strokeModifier, bool is2D = false);
    ~StrokeEditionDelegate() override;

    bool is2DView() const;

    void frameProcessed() override;
    void resultsArrived() override;
    Object editedAction() const override;
    void setDuplication(uint32_t count, const PaintData::Matrix4& matrix) override;
    void setLazyDistance(float distance) override;
    void setCloneTranslation(float x, float y) override;
    bool beginEdition(QPointF position, float pressure, const Object& stack, const Object& selectionNode,
        const std::shared_ptr<StrokeCamera>& camera) override;
    void continueEdition(QPointF position, float pressure) override;
    void endEdition(QPointF position) override;
    bool isAnimated() const override;
    int animationInterval() const override;
    float animationTime() const override;
    void animate(float seconds) override;
    bool isSettled(const ILiveParticleCount* engine) const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> d_;
};

} // namespace Qvx
