#pragma once

// The render settings of one options element of the path tracer's database, written with the program's
// defaults when made. Every setter writes only a different value, each write in a change transaction of its
// own. Used on the thread that drives the integration; no lock.

#include "iray/src/MetadataDict.h"

#include <memory>
#include <string>
#include <vector>

namespace Qvx {
namespace IRay {

class Context;

class SceneOptions
{
public:
    struct SectionPlane
    {
        float origin[3] = { 0.0f, 0.0f, 0.0f };
        float normal[3] = { 0.0f, 0.0f, 0.0f };
        bool clipLight = false;
        bool disabled = false;
    };

    SceneOptions(Context* context, const std::string& name);
    ~SceneOptions();
    SceneOptions(const SceneOptions&) = delete;
    SceneOptions& operator=(const SceneOptions&) = delete;

    const std::string& name() const;
    const std::shared_ptr<MetadataDict>& metadata() const;

    bool getMinSamples(int& value) const;
    bool getMaxSamples(int& value) const;
    bool getMaxTime(int& value) const;
    bool getQualityEnabled(bool& value) const;
    bool getQuality(float& value) const;
    bool getConvergedPixelRatio(float& value) const;
    bool getCausticSampler(bool& value) const;
    bool getFireflyFilter(bool& value) const;
    bool getMetersPerSceneUnit(float& value) const;
    bool getPostDenoiserAvailable(bool& value) const;
    bool getPostDenoiserEnabled(bool& value) const;
    bool getPostDenoiserStartIteration(int& value) const;

    bool setMinSamples(int value);
    bool setMaxSamples(int value);
    bool setMaxTime(int value);
    bool setQualityEnabled(bool value);
    bool setQuality(float value);
    bool setConvergedPixelRatio(float value);
    bool setCausticSampler(bool value);
    bool setFireflyFilter(bool value);
    bool setMetersPerSceneUnit(float value);
    bool setPostDenoiserAvailable(bool value);
    bool setPostDenoiserEnabled(bool value);
    bool setPostDenoiserStartIteration(int value);

    // In array order; planes of another structure type are left out.
    std::vector<SectionPlane> sectionPlanes() const;
    // An empty list removes "section_planes".
    bool setSectionPlanes(const std::vector<SectionPlane>& planes);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
