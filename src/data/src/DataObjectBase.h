#pragma once

#include "data/src/DataReflection.h"

#include <cstdint>

namespace Qvx::PaintData {

// The identifiable document object: a uid unique within its document, 0 while it has none. Copies keep the uid;
// the data framework gives fresh uids when it clones into a document or registers new objects.
class DataObjectBase : public DataContentBase
{
public:
    QVX_DATA_CLASS(DataObjectBase)
    uint64_t uid = 0;
};

} // namespace Qvx::PaintData
