#pragma once

// A baking context for tests: images from a map by URL, a cancel switch, and nothing else.

#include "baking/src/AbstractBakingContext.h"

#include <QMap>
#include <vector>

namespace Qvx::test {

class FakeBakingContext : public Baking::AbstractBakingContext
{
public:
    QMap<QString, QSharedPointer<Surfaces::Surface>> images;
    bool canceled = false;

    std::string bitangentShaderCode() const override { return {}; }
    bool isCanceled() const override { return canceled; }
    bool tangentSpacePerFragment() const override { return false; }
    QSharedPointer<Surfaces::Surface> image(const QString& url) override { return images.value(url); }
    void tileBaked(const Surfaces::Surface&, int, int, bool) override { }
    void beginProgressStep(const QString&, float) override { }
    void endProgressStep() override { }
    void setProgress(float) override { }
    float setProgressStepEnd(float fraction) override { return fraction; }
};

// Records progress and tiles; cancels once `cancelAfter` tiles are done.
class RecordingContext : public FakeBakingContext
{
public:
    std::vector<float> progress;
    int tiles = 0;
    int cancelAfter = -1;
    void setProgress(float fraction) override { progress.push_back(fraction); }
    void tileBaked(const Surfaces::Surface&, int, int, bool) override
    {
        if (++tiles == cancelAfter)
            canceled = true;
    }
};

} // namespace Qvx::test
