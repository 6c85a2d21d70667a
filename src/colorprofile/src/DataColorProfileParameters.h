#pragma once

#include "data/src/DataObjectBase.h"
#include "data/src/DataReflection.h"
#include "data/src/DataType.h"

namespace Qvx {

class DataUrlConverter;
class Object;

// The colour profile of a project as it is saved: a lookup-table image applied to the viewport, its on/off switch
// and its white point.
class DataColorProfileParameters : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(DataColorProfileParameters)
    bool enable = false;
    PaintData::ByteArray lutURL; // a resource URL
    float whitePoint = 0.f;
};

// Registers the class with the data framework; any number of calls, from any thread.
void registerColorProfileClasses();

// Resolves or rewrites the lookup-table URL of the colour-profile parameters `object` holds, against the object's
// data context. Raises DataException "Null object access" for a null handle and "Bad typed access : invalid type"
// for an object without an instance; an object of another class, derived ones included, is left untouched.
void convertColorProfileUrls(const Object& object, DataUrlConverter& converter);

} // namespace Qvx
