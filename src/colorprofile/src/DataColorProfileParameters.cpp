/*
 * Registers the colour-profile class with the type registry and passes the lookup-table URL of one
 * such object through a converter. The descriptor flags that URL as a resource URL, and the
 * conversion writes its result back into the same field.
 */
#include "colorprofile/src/DataColorProfileParameters.h"

#include "data/src/DataException.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/Object.h"
#include "resources/src/DataUrlConverter.h"

#include <mutex>
#include <typeinfo>

namespace Qvx {

QVX_DATA_DESCRIPTOR(DataColorProfileParameters, PaintData::DataObjectBase,
    QVX_DATA_FIELD(enable) QVX_DATA_FIELD_FLAGS(lutURL, PaintData::FieldFlag_ResourceUrl) QVX_DATA_FIELD(whitePoint))

void registerColorProfileClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        DataTypeRegistry::registerClass<DataColorProfileParameters>();
    });
}

void convertColorProfileUrls(const Object& object, DataUrlConverter& converter)
{
    // The context is set before the class check, so the converter has it set even for an object
    // that is then left untouched.
    converter.setSourceContext(object.context());
    PaintData::DataObjectBase* instance = object.instance();
    if (!instance)
        throw DataException("Bad typed access : invalid type");
    // Only the exact class: a derived class may keep its URL for another purpose.
    if (typeid(*instance) != typeid(DataColorProfileParameters))
        return;
    auto* parameters = static_cast<DataColorProfileParameters*>(instance);
    parameters->lutURL = converter.convert(parameters->lutURL);
}

} // namespace Qvx
