#pragma once

// A paint document of two texture sets built through the handles, for the presenters: each texture set has a
// main stack with channels and a labelled second stack; the layer lists hold paint layers whose fills take
// bitmap sources, so that mesh-map references can be followed.

#include "DocumentFixture.h"

#include <initializer_list>
#include <utility>

namespace DataUtilsTest {

class TextureSetDocument : public PaintDocument
{
public:
    TextureSetDocument()
    {
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
        material.setPrimitive("sceneMaterialUID", Primitive(uint64_t(101)));
        addChannel(stack, 0x1, 0);
        addChannel(stack, 0x2, 5);
        second = addStack(material, "Mask", { { 0x8, 1 } });
        other = append(document, "materials", "DataMaterial");
        other.setPrimitive("sceneMaterialName", Primitive(std::string("Arm")));
        other.setPrimitive("sceneMaterialUID", Primitive(uint64_t(202)));
        otherStack = addStack(other, "", { { 0x1, 0 } });
    }

    Object addChannel(Object stackObject, int type, int format, const std::string& userName = std::string())
    {
        Object channel = append(stackObject, "channels", "DataChannel");
        channel.setPrimitive("type", Primitive(Qvx::PaintData::EnumBase(type)));
        channel.setPrimitive("format", Primitive(Qvx::PaintData::EnumBase(format)));
        channel.setPrimitive("userName", Primitive(userName));
        return channel;
    }

    Object addStack(Object owner, const std::string& label, std::initializer_list<std::pair<int, int>> channels)
    {
        Object made = append(owner, "stacks", "DataMaterialStack");
        made.setPrimitive("label", Primitive(label));
        made.setObject("stack", context.createObject("DataStackLayers"));
        for (const auto& [type, format] : channels)
            addChannel(made, type, format);
        return made;
    }

    // A bitmap source holding `url` in the fill of a new paint layer of `stackObject`.
    Object addBitmapLayer(Object stackObject, const std::string& url)
    {
        Object layer = append(stackObject.getObject("stack"), "items", "DataLayerColor");
        Object actions = context.createObject("DataStackActions");
        layer.setObject("actions", actions);
        Object fill = append(actions, "items", "DataActionFill");
        Object source = append(fill, "sources", "DataSourceBitmap");
        Object bitmap = context.createObject("DataBitmap");
        bitmap.setPrimitive("urlToBitmapRes", Primitive(url));
        source.setObject("bitmap", bitmap);
        return bitmap;
    }

    static std::string urlOf(const Object& bitmap) { return bitmap.getByteArray("urlToBitmapRes"); }

    Object second, other, otherStack;
};

} // namespace DataUtilsTest
