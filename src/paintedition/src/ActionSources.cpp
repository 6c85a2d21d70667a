/*
 * Trims a tool's sources by writing straight to the data objects, without a DataModifier. The
 * transparency sources are handled first, whatever forMask says, and the colour sources only for a
 * mask. ToolPresenter locates both, while reduceToSingleSource() edits the tool itself, so the
 * presenter is asked for its sources only after that call.
 */
#include "paintedition/src/ActionSources.h"

#include "data/src/Struct.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataSources.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel c = QStringLiteral("EngineIntegrationHelpers");
    return c;
}

bool isProcedural(const Object& source)
{
    return source.typeName() == PaintData::DataSourceProcedural::staticDescriptor()->name;
}

// The procedural keeps the one output that feeds the source's channels, untagged.
void keepOutputOfSourceChannels(const Object& source)
{
    const uint32_t channelTypes = source.getPrimitive("channelTypes").uint32Value();
    Object procedural = source.getObject("procedural");
    Struct kept;
    // The loop ends at the first match, since kept is then no longer null. With a source of
    // channel types 4 and outputs tagged 1, 4 and 4, the output at index 1 is kept. The search has
    // to come before clearArray().
    for (std::size_t i = 0, count = procedural.arraySize("outputs"); i < count && kept.isNull(); ++i) {
        const Struct output = procedural.getStructAt("outputs", int32_t(i));
        if (output.getPrimitive("channelTypes").uint32Value() == channelTypes)
            kept = output;
    }
    procedural.clearArray("outputs");
    if (kept.isNull()) {
        logWarning(channel(), QStringLiteral("Procedural source pushed without outputs."));
        return;
    }
    procedural.appendStruct("outputs", kept);
    // The tag is reset on the element read back from the array, after the append.
    procedural.getStructAt("outputs", 0).setPrimitive("channelTypes", Primitive(uint32_t(0)));
}

} // namespace

bool normalizeProceduralSource(const Object& tool, bool forMask)
{
    const ToolPresenter presenter(tool);
    const ObjectSlot transparent = presenter.sourceTransparentSlot();
    if (transparent.isValid()) {
        Object owner = transparent.owner();
        const std::string member = transparent.memberName().toStdString();
        if (owner.arraySize(member) > 0) {
            const Object first = owner.getObjectAt(member, 0);
            owner.clearArray(member);
            owner.appendObject(member, first);
        }
        // An empty list skips both blocks; a longer one has exactly one element by now.
        if (owner.arraySize(member) == 1) {
            const Object only = owner.getObjectAt(member, 0);
            if (isProcedural(only))
                keepOutputOfSourceChannels(only);
        }
    }
    if (!forMask)
        return true;
    // A tool without a colour source slot has nothing to reduce, which counts as success.
    if (!presenter.sourcesSlot().isValid())
        return true;
    if (!reduceToSingleSource(tool))
        return false;
    auto [first, end] = presenter.sources();
    // Guards the dereference below: the reduction can succeed and still leave no source.
    if (first == end)
        return false;
    Object source = *first;
    source.setPrimitive("channelTypes", Primitive(uint32_t(0)));
    if (isProcedural(source)) {
        Object procedural = source.getObject("procedural");
        if (procedural.isValid() && procedural.arraySize("outputs") > 0)
            procedural.getStructAt("outputs", 0).setPrimitive("channelTypes", Primitive(uint32_t(0)));
    }
    return true;
}

} // namespace Qvx
