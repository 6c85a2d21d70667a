#pragma once

// Tools as the document holds them, built by class name in a context of their own.

#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/tests/ShelfTestSupport.h"
#include "toolpreset/src/ResourcePreset.h"

#include <string>

namespace Qvx::ToolPresetTest {

inline void registerClasses()
{
    PaintData::registerPaintDataClasses();
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    registerToolPresetClasses();
}

// A tool of class `className`; brush tools get a brush with an emitter of `emitterClass` (none when empty),
// one painted stroke, opacity 0.25 and one uniform transparent source.
inline Object makeTool(DataContext& context, const std::string& className,
    const std::string& emitterClass = "DataEmitterStroke", uint32_t tags = 0)
{
    Object tool = context.createObject(className);
    tool.setPrimitive("tags", Primitive(tags));
    if (tool.findMember("brush")) {
        Object brush = context.createObject("DataBrush");
        tool.setObject("brush", brush);
        if (!emitterClass.empty())
            brush.setObject("stampsEmitter", context.createObject(emitterClass));
        tool.appendObject("strokes", context.createObject("DataStroke"));
        tool.setPrimitive("opacity", Primitive(0.25f));
        tool.appendObject("sourceTransparent", context.createObject("DataSourceUniform"));
    }
    return tool;
}

using ResourcesTest::QtMessages;

} // namespace Qvx::ToolPresetTest
