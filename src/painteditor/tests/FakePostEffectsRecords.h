#pragma once

// Stand-ins for the post-effects document's classes, which a later piece of the editor brings: the root (its
// switch and the members of the six effects) and the two records the scene pass reads, with their member names.
// The root's members accept any object, so that a test can put a record of the wrong class in one.

#include "data/src/DataObjectModel.h"

namespace Qvx {

class DataTemporalAntialiasParameters : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(DataTemporalAntialiasParameters)
    bool enable;
    int32_t nbFrames;
};

class DataSubsurfaceScatteringParameters : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(DataSubsurfaceScatteringParameters)
    bool enable;
    int32_t nbSamples;
};

class DataPostEffectsParameters : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(DataPostEffectsParameters)
    bool enable;
    PaintData::DataPointer<PaintData::DataObjectBase> colorCorrection;
    PaintData::DataPointer<PaintData::DataObjectBase> dofParameters;
    PaintData::DataPointer<PaintData::DataObjectBase> toneMapParameters;
    PaintData::DataPointer<PaintData::DataObjectBase> glareParameters;
    PaintData::DataPointer<PaintData::DataObjectBase> vignette;
    PaintData::DataPointer<PaintData::DataObjectBase> lensDistortion;
    PaintData::DataPointer<PaintData::DataObjectBase> temporalAntialiasParameters;
    PaintData::DataPointer<PaintData::DataObjectBase> subsurfaceScatteringParameters;
};

// Registers the three once per process.
void registerFakePostEffectsRecords();

} // namespace Qvx
