#include "paintedition/src/StandardStrokeBuilder.h"

#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "paintdata/src/DataStrokes.h"
#include "paintedition/src/StrokeCommand.h"

namespace Qvx {

namespace {

// Made once: every pointer move runs under it.
const LogChannel kChannel = QStringLiteral("IStrokeBuilder");

// The typed fields of a key of class T that nothing holds yet, written in place since no one is to be told;
// null for any other key, which goes through its named members.
template <typename T> T* looseFields(const Struct& key)
{
    const DataClassType* type = key.classType();
    if (!type || key.owner().isValid() || type->descriptor() != T::staticDescriptor())
        return nullptr;
    return static_cast<T*>(key.instance());
}

} // namespace

StandardStrokeBuilder::StandardStrokeBuilder(
    Object stroke, std::unique_ptr<QUndoCommand> command, QUndoStack* undoStack)
    : stroke_(std::move(stroke))
{
    detail::executeStrokeCommand(std::move(command), undoStack);
    clock_.start();
}

void StandardStrokeBuilder::addPoint(const Struct& key, const Struct& pressureKey)
{
    const float t = float(double(clock_.elapsed()) / 1000.0);
    QVX_RUN_LOGGED(kChannel, {
        if (pressureKey.isValid()) {
            Struct pressure = pressureKey;
            if (auto* fields = looseFields<PaintData::DataTimelineKey>(pressure))
                fields->x = t;
            else
                pressure.setPrimitive("x", Primitive(t));
            stroke_.appendStruct("pressure", pressure);
        }
        Struct point = key;
        if (auto* fields = looseFields<PaintData::DataStrokeKey>(point))
            fields->time = t;
        else
            point.setPrimitive("time", Primitive(t));
        stroke_.appendStruct("points", point);
    });
}

void StandardStrokeBuilder::end() { }

} // namespace Qvx
