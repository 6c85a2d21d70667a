/*
 * Describes the fields of the post-effects records to the data model and registers the classes by
 * type. A test calls registerFakePostEffectsRecords before it creates such records.
 */
#include "FakePostEffectsRecords.h"

#include "data/src/DataTypeRegistry.h"

namespace Qvx {

QVX_DATA_DESCRIPTOR(
    DataTemporalAntialiasParameters, PaintData::DataObjectBase, QVX_DATA_FIELD(enable) QVX_DATA_FIELD(nbFrames))
QVX_DATA_DESCRIPTOR(
    DataSubsurfaceScatteringParameters, PaintData::DataObjectBase, QVX_DATA_FIELD(enable) QVX_DATA_FIELD(nbSamples))
QVX_DATA_DESCRIPTOR(DataPostEffectsParameters, PaintData::DataObjectBase,
    QVX_DATA_FIELD(enable) QVX_DATA_FIELD(colorCorrection) QVX_DATA_FIELD(dofParameters)
        QVX_DATA_FIELD(toneMapParameters) QVX_DATA_FIELD(glareParameters) QVX_DATA_FIELD(vignette)
            QVX_DATA_FIELD(lensDistortion) QVX_DATA_FIELD(temporalAntialiasParameters) QVX_DATA_FIELD(subsurfaceScatteringParameters))

void registerFakePostEffectsRecords()
{
    // The static's initialiser runs on the first call only, so several fixtures may call this
    // freely. The base class is registered too, ahead of the three that derive from it.
    static const bool registered = [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<DataTemporalAntialiasParameters>();
        DataTypeRegistry::registerClass<DataSubsurfaceScatteringParameters>();
        DataTypeRegistry::registerClass<DataPostEffectsParameters>();
        return true;
    }();
    (void)registered;
}

} // namespace Qvx
