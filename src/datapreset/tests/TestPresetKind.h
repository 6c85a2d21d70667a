#pragma once

#include "data/src/DataObjectModel.h"
#include "data/src/DataPointer.h"
#include "paintdata/src/DataSharedValues.h"
#include "resources/tests/ResourceTestSupport.h" // PrintTo for QString

namespace Qvx::DataPresetTest {

// The smallest preset kind: the root of every preset with its name and one preset object, a bitmap whose URL
// names an image.
class TestPresetRoot : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(TestPresetRoot)
    PaintData::ByteArray uuid;
    int32_t preset_dataversion;
    PaintData::ByteArray name;
    PaintData::DataPointer<PaintData::DataBitmap> preset;
};

void registerTestPresetKind();

} // namespace Qvx::DataPresetTest
