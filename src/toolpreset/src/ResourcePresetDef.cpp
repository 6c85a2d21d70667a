/*
 * Turns a painting tool into preset data and puts a stored material or brush back onto a tool.
 * Capture makes the root, sets its type, clones and cleans the tool, checks the pair and only then
 * attaches the copy, so a refused tool gives a null object and no half-filled root. Restore reads
 * the type and the stored tool first and then works inside one macro. ToolPresenter answers in
 * both directions what a tool supports.
 */
#include "toolpreset/src/ResourcePresetDef.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ToolPresenter.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/DataToolsLibrarySerializer.h"
#include "paintdata/src/StructuralHash.h"
#include "toolpreset/src/ToolPresetLog.h"

#include <QCoreApplication>

namespace Qvx {

namespace {

// The macro texts are the preset resource's own.
const char* const kTranslationContext = "Qvx::ResourcePreset";

// Callers pass their own __FILE__ and __LINE__, so the logged place is the catch block; the
// exception's text is what tells which member failed.
void logFailure(const char* file, int line, const DataException& error)
{
    logDebugError(ToolPresetLog::channel()) << file << line << error.what();
}

} // namespace

const IDataSerializer& ResourcePresetDef::serializer()
{
    return DataToolsLibrarySerializer::instance();
}

PaintData::DataToolPreset& ResourcePresetDef::toolPresetData(const Object& root)
{
    return *root.as<PaintData::DataToolPreset>();
}

uint64_t ResourcePresetDef::hash(const Object& root)
{
    return PaintData::structuralHash(toolPresetData(root));
}

bool ResourcePresetDef::isValidData(const Object& tool, const Object& root)
{
    try {
        const ToolPresenter presenter(tool);
        // Read before the presenter is tested, so data without a "type" member is logged even when
        // the tool is invalid too.
        const uint32_t type = root.getIntegerMember("type");
        if (!presenter.isValid())
            return false;
        // The types are compared as single values and not as a mask: 3, which is 1 | 2, falls to
        // the default and is refused.
        switch (type) {
        case MaterialPreset:
            return presenter.supportsMaterialPreset();
        case BrushPreset:
        case ToolPreset:
            return presenter.isBrushTool();
        default:
            return false;
        }
    } catch (const DataException& error) {
        logFailure(__FILE__, __LINE__, error);
        return false;
    }
}

void ResourcePresetDef::prepareData(Object& tool)
{
    try {
        const ToolPresenter presenter(tool);
        if (presenter.isBrushTool())
            tool.clearArray("strokes");
        if (presenter.emitterType() == ToolPresenter::PhysicsEmitter) {
            // The emitter is a handle into the tool, so the write below changes the tool itself: a
            // copy taken at time 12.5 is stored with 0.
            Object emitter = presenter.stampsEmitter();
            if (emitter.isValid() && emitter.findMember("time"))
                emitter.setPrimitive("time", Primitive(0.0f));
        }
    } catch (const DataException& error) {
        logFailure(__FILE__, __LINE__, error);
    }
}

void ResourcePresetDef::setToolPresetType(Object* data, DataToolPresetType type)
{
    data->setPrimitive("type", Primitive(static_cast<uint32_t>(type)));
}

Object ResourcePresetDef::createToolPresetData(const Object& tool, DataToolPresetType type, DataContext* context)
{
    try {
        Object data = context->createObject("DataToolPreset");
        if (data.isNull())
            return Object();
        // Has to come before the check below, which reads "type" back from this object.
        setToolPresetType(&data, type);
        // Cleaning empties the strokes, so it has to work on a clone; done on the argument it
        // would wipe the document's own tool.
        Object copy = tool.clone(context);
        prepareContent(copy);
        if (!isCompatible(copy, data))
            return Object();
        data.setObject("preset", copy);
        return data;
    } catch (const DataException&) {
        // Answered without a log line here; errors inside the cleaning and the check are logged
        // there.
        return Object();
    }
}

bool ResourcePresetDef::restoreToolPreset(const Object& data, const Object& tool, DataModifier* modifier)
{
    const ToolPresenter target(tool);
    if (!target.isValid())
        return false;
    uint32_t type = 0;
    Object stored;
    // Both members are read before a macro is opened, so unreadable data leaves the undo stack
    // untouched.
    try {
        type = data.getIntegerMember("type");
        stored = data.getObject("preset");
    } catch (const DataException& error) {
        logFailure(__FILE__, __LINE__, error);
        return false;
    }
    // Without a modifier the restore runs directly, with no macro around it.
    const auto inMacro = [modifier](const char* text, const auto& restore) {
        if (modifier)
            modifier->startMacro(QCoreApplication::translate(kTranslationContext, text));
        restore();
        if (modifier)
            modifier->endMacro();
    };
    switch (type) {
    case MaterialPreset:
        inMacro(QT_TRANSLATE_NOOP("Qvx::ResourcePreset", "Restore material"), [&] {
            if (target.supportsMaterialPreset())
                target.copySourcesFrom(stored, modifier);
        });
        return true;
    case BrushPreset:
        inMacro(QT_TRANSLATE_NOOP("Qvx::ResourcePreset", "Restore brush"), [&] {
            const ToolPresenter source(stored);
            // Tested inside the macro, so a refused pair, such as a particle brush on a smudge
            // tool, still answers true but copies nothing.
            if (target.isBrushTool() && target.acceptsBrushOf(source.emitterType())) {
                target.copyBrushFrom(stored, modifier);
                target.copySourceTransparentFrom(stored, modifier);
            }
        });
        return true;
    default:
        return false;
    }
}

} // namespace Qvx
