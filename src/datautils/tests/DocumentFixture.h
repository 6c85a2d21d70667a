#pragma once

// A small paint document built through the data framework's handles: one texture set with one stack whose
// layer list holds three paint layers, each with an action stack holding one fill. Plus a recorder of every
// notification of the context, and a capture of the log.

#include "data/src/BaseListener.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataTypeRegistry.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace DataUtilsTest {

using Qvx::DataContext;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

// Every notification as "flag" or "flag:member" (batch flags carry no member).
class NotificationLog : public Qvx::BaseListener
{
public:
    explicit NotificationLog(DataContext* context)
        : BaseListener(context, 0)
    {
    }
    void onNotification(uint32_t flags, const Object&, const Qvx::DataMemberType* member) override
    {
        entries.push_back(std::to_string(flags) + (member ? ":" + member->name : std::string()));
    }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
    std::vector<std::string> entries;
};

class PaintDocument
{
public:
    PaintDocument()
    {
        Qvx::PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        material = append(document, "materials", "DataMaterial");
        stack = append(material, "stacks", "DataMaterialStack");
        layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        for (int i = 0; i < 3; ++i) {
            Object layer = append(layers, "items", "DataLayerColor");
            layer.setPrimitive("label", Primitive(std::string("layer ") + std::to_string(i)));
            Object actions = context.createObject("DataStackActions");
            layer.setObject("actions", actions);
            append(actions, "items", "DataActionFill");
        }
    }

    Object append(Object owner, const std::string& member, const std::string& className)
    {
        Object made = context.createObject(className);
        owner.appendObject(member, made);
        return made;
    }
    Object layer(int i) const { return layers.getObjectAt("items", i); }
    Object fill(int i) const { return layer(i).getObject("actions").getObjectAt("items", 0); }
    std::string label(int i) const { return layer(i).getByteArray("label"); }
    static float floatOf(const Object& o, const std::string& member) { return o.getPrimitive(member).floatValue(); }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < layers.arraySize("items"); ++i)
            out.push_back(label(static_cast<int>(i)));
        return out;
    }

    DataContext context;
    Object document, material, stack, layers;
};

// The log lines written while it lives, with the debug streams routed to the log manager.
class LogCapture
{
public:
    QStringList lines() { return global.recorder->messages(); }
    Qvx::GlobalRecorder global;
    Qvx::ScopedMessageHandler handler;
};

} // namespace DataUtilsTest
