#pragma once

// What the bakers ask of the application during a bake: images, progress, cancellation and project settings.
// Bakers call it only from the thread that runs the bake, so an implementation needs no lock for them.

#include "image/src/Surface.h"

#include <QSharedPointer>
#include <QString>
#include <string>

namespace Qvx::Baking {

class AbstractBakingContext
{
public:
    virtual ~AbstractBakingContext() = default;

    // GLSL statements that rebuild a fragment's bitangent from the interpolated normal, tangent and bitangent.
    virtual std::string bitangentShaderCode() const = 0;
    // True once the user asked to stop; bakers test it between units of work.
    virtual bool isCanceled() const = 0;
    // Whether the project computes tangent frames per fragment.
    virtual bool tangentSpacePerFragment() const = 0;
    bool isTangentSpacePerFragment() const { return tangentSpacePerFragment(); }
    // The image at a path or resource URL, read-locked while the handle lives; null when it cannot be had.
    virtual QSharedPointer<Surfaces::Surface> image(const QString& url) = 0;
    // A finished tile of a tiled bake, its grid column and row, and whether rows count from the last one.
    virtual void tileBaked(const Surfaces::Surface& tile, int column, int row, bool rowsFlipped) = 0;

    // Nested progress: beginProgressStep opens a step (ending where setProgressStepEnd put it), setProgress
    // reports a fraction of the innermost open step, endProgressStep closes it at its end.
    virtual void beginProgressStep(const QString& label, float weight) = 0;
    virtual void endProgressStep() = 0;
    virtual void setProgress(float fraction) = 0;
    // Where, in the enclosing range, the next step opened will end; returns that end.
    virtual float setProgressStepEnd(float fraction) = 0;

    void beginStep(const QString& label, float weight) { beginProgressStep(label, weight); }
    void endStep() { endProgressStep(); }
    float setNextStepEnd(float fraction) { return setProgressStepEnd(fraction); }
};

} // namespace Qvx::Baking
