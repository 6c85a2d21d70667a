#pragma once

// Tools and sources built through the handles, beside the small paint document: brush tools with a brush and
// an emitter, fills with sources, procedural sources with tweaks, and strokes.

#include "DocumentFixture.h"
#include "data/src/DataType.h"

#include <initializer_list>
#include <string>

namespace DataUtilsTest {

class ToolDocument : public PaintDocument
{
public:
    Object make(const std::string& className) { return context.createObject(className); }

    // A brush tool whose brush has an emitter of `emitterClass` (none when empty).
    Object brushTool(const std::string& className, const std::string& emitterClass = std::string())
    {
        Object tool = make(className);
        Object brush = make("DataBrush");
        brush.setPrimitive("brushSize", Primitive(0.25f));
        if (!emitterClass.empty())
            brush.setObject("stampsEmitter", make(emitterClass));
        tool.setObject("brush", brush);
        tool.setPrimitive("opacity", Primitive(0.5f));
        return tool;
    }

    Object newFill(uint32_t tags = 0)
    {
        Object made = make("DataActionFill");
        made.setPrimitive("tags", Primitive(tags));
        return made;
    }

    Object uniform(uint32_t channelTypes)
    {
        Object source = make("DataSourceUniform");
        source.setPrimitive("channelTypes", Primitive(channelTypes));
        return source;
    }

    Object bitmap(uint32_t channelTypes, const std::string& url = std::string())
    {
        Object source = make("DataSourceBitmap");
        source.setPrimitive("channelTypes", Primitive(channelTypes));
        Object image = make("DataBitmap");
        image.setPrimitive("urlToBitmapRes", Primitive(url));
        source.setObject("bitmap", image);
        return source;
    }

    // A procedural source whose procedural holds one tweak per {class, identifier}.
    Object procedural(uint32_t channelTypes, uint32_t strokeWires = 0, int mode = 0,
        std::initializer_list<std::pair<const char*, const char*>> tweaks = {}, const std::string& url = std::string())
    {
        Object source = make("DataSourceProcedural");
        source.setPrimitive("channelTypes", Primitive(channelTypes));
        source.setPrimitive("strokeWires", Primitive(strokeWires));
        source.setPrimitive("mode", Primitive(Qvx::PaintData::EnumBase(mode)));
        Object material = make("DataProcedural");
        material.setPrimitive("urlToTvsRes", Primitive(url));
        for (const auto& [className, identifier] : tweaks) {
            Object tweak = append(material, "tweaks", className);
            tweak.setPrimitive("identifier", Primitive(std::string(identifier)));
        }
        source.setObject("procedural", material);
        return source;
    }

    static Object tweak(const Object& proceduralSource, int index)
    {
        return proceduralSource.getObject("procedural").getObjectAt("tweaks", index);
    }

    // `count` strokes of `points` points each, at increasing times.
    void addStrokes(Object tool, int count, int points)
    {
        for (int s = 0; s < count; ++s) {
            Object stroke = append(tool, "strokes", "DataStroke");
            for (int p = 0; p < points; ++p) {
                Struct key = context.createStruct("DataStrokeKey");
                key.setPrimitive("position", Primitive(Qvx::PaintData::Float2(float(p), float(s))));
                key.setPrimitive("time", Primitive(float(p) * 0.01f));
                stroke.appendStruct("points", key);
            }
        }
    }
};

} // namespace DataUtilsTest
