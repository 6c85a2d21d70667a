/*
 * Brings the "tweaks" array of a data object in line with the parameters a shader declares.
 * Declarations are first reduced to ParameterDesc entries; walk() then sends each one, by its data
 * type, to a creator that edits the target and to the caller's optional extra visitor. The creator
 * starts with the existing tweaks in a pending map, takes out those that match a declaration, and
 * removes the rest once the declarations are through. Edits to the target go through a
 * DataModifier, either the caller's or one made for the walk. Creating and updating differ only in
 * whether matched tweaks keep their values.
 */
#include "shadertweaks/src/TweaksCreation.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "oglutils/src/ShaderDeclarations.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ParameterAnnotations.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <functional>
#include <vector>

namespace Qvx {

using namespace PaintData;

namespace {

const std::string kTweaks = "tweaks";
const std::string kIdentifier = "identifier";
const std::string kValue = "value";

// Lists the GLSL types that can become tweaks. A sampler2D maps to a byte array because its tweak
// stores the URL of a texture, not a number.
const QHash<QString, DataType>& glslTypes()
{
    // A function-local static: built completely once, also when two threads ask first at the same time.
    static const QHash<QString, DataType> table = {
        { QStringLiteral("float"), DataType_Float },
        { QStringLiteral("vec2"), DataType_Float2 },
        { QStringLiteral("vec3"), DataType_Float3 },
        { QStringLiteral("vec4"), DataType_Float4 },
        { QStringLiteral("int"), DataType_Int },
        { QStringLiteral("ivec2"), DataType_Int2 },
        { QStringLiteral("ivec3"), DataType_Int3 },
        { QStringLiteral("ivec4"), DataType_Int4 },
        { QStringLiteral("bool"), DataType_Bool },
        { QStringLiteral("sampler2D"), DataType_ByteArray },
    };
    return table;
}

// Fills the target's "tweaks": matched tweaks leave `pending_`, missing ones are appended, and what stays in
// `pending_` at the end is removed.
class DataTweaksCreator : public TweaksCreationVisitor
{
public:
    // Collects the existing tweaks by identifier, so this must run before the first visit. An
    // identifier that isn't a byte array raises DataException, as it can't serve as a key.
    DataTweaksCreator(const Object& target, DataModifier* modifier, bool keepValues)
        : target_(target)
        , modifier_(modifier)
        , keepValues_(keepValues)
    {
        const std::size_t count = target_.arraySize(kTweaks);
        for (std::size_t i = 0; i < count; ++i) {
            const Object tweak = target_.getObjectAt(kTweaks, int32_t(i));
            const Primitive identifier = tweak.getPrimitive(kIdentifier);
            const ByteArray* text = identifier.getIf<ByteArray>();
            if (!text)
                throw DataException("DataPrimitive: type mismatch");
            pending_[*text] = tweak;
        }
    }

    // In this and the following visits the C++ type, the class name and the data type must belong
    // together: step() compares the stored value with the data type, creates an object of the
    // class and writes a value of the C++ type.
    void visitFloat(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<float>(id, a, log, "DataTweakFloat", DataType_Float);
    }
    void visitFloat2(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Float2>(id, a, log, "DataTweakFloat2", DataType_Float2);
    }
    void visitFloat3(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Float3>(id, a, log, "DataTweakFloat3", DataType_Float3);
    }
    void visitFloat4(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Float4>(id, a, log, "DataTweakFloat4", DataType_Float4);
    }
    void visitInt(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<int32_t>(id, a, log, "DataTweakInt", DataType_Int);
    }
    void visitInt2(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Int2>(id, a, log, "DataTweakInt2", DataType_Int2);
    }
    void visitInt3(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Int3>(id, a, log, "DataTweakInt3", DataType_Int3);
    }
    void visitInt4(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<Int4>(id, a, log, "DataTweakInt4", DataType_Int4);
    }
    void visitBool(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<bool>(id, a, log, "DataTweakBool", DataType_Bool);
    }
    void visitResourceUrl(const QString& id, const QVariantMap& a, ParameterErrorLog& log) override
    {
        step<ByteArray>(id, a, log, "DataTweakResourceUrl", DataType_ByteArray, urlTransform());
    }

    // Removes the tweaks no declaration matched, highest index first so that no removal shifts another.
    void removeObsolete()
    {
        // Indices are looked up before the first removal, while they still describe the same
        // array.
        std::vector<int32_t> indices;
        for (const Object& tweak : pending_)
            indices.push_back(target_.indexOfObject(kTweaks, tweak));
        std::sort(indices.begin(), indices.end(), std::greater<int32_t>());
        for (const int32_t index : indices) {
            // A negative index means the tweak isn't in the array, so there is nothing to remove.
            if (index >= 0)
                modifier_->removeObject(target_, QString::fromStdString(kTweaks), index);
        }
        pending_.clear();
    }

protected:
    // An empty function means that the URL is stored as the annotation gives it; step() tests for
    // this before calling.
    virtual std::function<ByteArray(const ByteArray&)> urlTransform() const { return {}; }

private:
    template <typename T>
    void step(const QString& identifier, const QVariantMap& annotations, ParameterErrorLog& log, const char* className,
        DataType type, const std::function<T(const T&)>& transform = {})
    {
        // A target without a "tweaks" member is left untouched, so no object is created that would
        // have no place to go.
        if (!target_.findMember(kTweaks))
            return;
        const std::string key = identifier.toStdString();
        Object tweak = pending_.value(key);
        // Both identifier and type must agree. If "gain" changes from float to vec3, the stored
        // DataType_Float differs from DataType_Float3: a new tweak is appended, while the old one
        // stays in `pending_` and is removed at the end.
        const bool matches = tweak.isValid() && tweak.getPrimitive(kValue).type() == type;
        if (matches) {
            pending_.remove(key);
            // Applies to matched tweaks alone. A newly added one goes on to receive its default,
            // also during an update.
            if (keepValues_)
                return;
        } else {
            tweak = target_.context()->createObject(className);
            if (tweak.isNull())
                return;
            // The new object is not yet part of the target, so its identifier is set directly;
            // from addObject on, changes go through the modifier.
            tweak.setPrimitive(kIdentifier, Primitive(key));
            modifier_->addObject(target_, QString::fromStdString(kTweaks), -1, tweak);
        }
        T value {};
        // Without a readable default no value is written: a new tweak keeps the value it was
        // created with, and a matched one the value it had.
        if (!readDefaultValue(annotations, value, log))
            return;
        // The transform comes before the constraint, so what is checked against the annotations is
        // the value that will be stored.
        if (transform)
            value = transform(value);
        constrainValue(value, annotations);
        modifier_->setPrimitive(tweak, QString::fromStdString(kValue), Primitive(value));
    }

    Object target_;
    DataModifier* modifier_;
    QMap<std::string, Object> pending_;
    bool keepValues_;
};

// Texture defaults are written relative to the shader; they are stored absolute.
class ShaderDataTweaksCreator : public DataTweaksCreator
{
public:
    ShaderDataTweaksCreator(const ResourceShader* shader, const Object& target, DataModifier* modifier, bool keep)
        : DataTweaksCreator(target, modifier, keep)
        , shader_(shader)
    {
    }

protected:
    std::function<ByteArray(const ByteArray&)> urlTransform() const override
    {
        // The pointer is copied to a local so that the closure captures the shader and not this
        // creator. The shader must still outlive the closure.
        const ResourceShader* shader = shader_;
        return [shader](const ByteArray& text) { return resolveShaderResourceUrl(*shader, text); };
    }

private:
    const ResourceShader* shader_;
};

void dispatch(TweaksCreationVisitor& visitor, const ParameterDesc& desc, ParameterErrorLog& log)
{
    const QString& id = desc.identifier;
    const QVariantMap& a = desc.annotations;
    switch (desc.type) {
    case DataType_Float:
        visitor.visitFloat(id, a, log);
        break;
    case DataType_Float2:
        visitor.visitFloat2(id, a, log);
        break;
    case DataType_Float3:
        visitor.visitFloat3(id, a, log);
        break;
    case DataType_Float4:
        visitor.visitFloat4(id, a, log);
        break;
    case DataType_Int:
        visitor.visitInt(id, a, log);
        break;
    case DataType_Int2:
        visitor.visitInt2(id, a, log);
        break;
    case DataType_Int3:
        visitor.visitInt3(id, a, log);
        break;
    case DataType_Int4:
        visitor.visitInt4(id, a, log);
        break;
    case DataType_Bool:
        visitor.visitBool(id, a, log);
        break;
    case DataType_ByteArray:
        visitor.visitResourceUrl(id, a, log);
        break;
    // Types without a visit method are passed over silently; a caller's own list of descriptions
    // may contain them.
    default:
        break;
    }
}

// Ends the own modifier's macro and deletes it on every way out of the walk.
struct OwnModifier
{
    // Set only when the caller gave no modifier. `used` is the one to work with in both cases and
    // is not owned through this pointer.
    std::unique_ptr<DataModifier> own;
    DataModifier* used = nullptr;
    explicit OwnModifier(DataModifier* given)
        : used(given)
    {
        // A modifier given by the caller gets no macro here, so grouping the edits stays the
        // caller's business.
        if (!used) {
            own = std::make_unique<DataModifier>();
            own->startMacro(QString());
            used = own.get();
        }
    }
    ~OwnModifier()
    {
        // The macro is closed in the destructor's body, while `own` still exists; members are
        // destroyed after it.
        if (own)
            own->endMacro();
    }
};

void walk(const Object& target, TweaksCreationVisitor* extraVisitor, DataModifier* modifier,
    const std::function<std::unique_ptr<DataTweaksCreator>(DataModifier*)>& makeCreator,
    const std::function<QList<ParameterDesc>()>& descs)
{
    // Declared before the creator on purpose: locals are destroyed in reverse order, so the
    // creator, which holds a plain pointer to the modifier, goes first. With an invalid target
    // both stay null and just the extra visitor runs.
    std::unique_ptr<OwnModifier> edits;
    std::unique_ptr<DataTweaksCreator> creator;
    if (target.isValid()) {
        edits = std::make_unique<OwnModifier>(modifier);
        creator = makeCreator(edits->used);
    }
    // The creator comes first, so for each declaration the extra visitor is called after the
    // target's tweak has been handled.
    std::vector<TweaksCreationVisitor*> visitors;
    if (creator)
        visitors.push_back(creator.get());
    if (extraVisitor)
        visitors.push_back(extraVisitor);
    try {
        // The descriptions are fetched inside the try block, so a DataException raised while
        // reading the declarations ends up in the handler below as well.
        for (const ParameterDesc& desc : descs()) {
            ParameterErrorLog log(desc.identifier);
            for (TweaksCreationVisitor* visitor : visitors)
                dispatch(*visitor, desc, log);
        }
        // Must follow the complete loop, since a tweak counts as obsolete only when no declaration
        // has claimed it. An exception in the loop skips this step, so tweaks not yet reached are
        // kept.
        if (creator)
            creator->removeObsolete();
    } catch (const DataException& e) {
        // The exception ends the walk but doesn't reach the caller. Edits made before it are not
        // rolled back here, and the walk's own macro is still closed.
        logDebugError(kParametersParserLog) << __FILE__ << __LINE__ << e.what();
    }
}

} // namespace

TweaksCreationVisitor::~TweaksCreationVisitor() = default;

DataType glslParameterType(const QString& glslType)
{
    // DataType_Void stands for a type that is not in the table; shaderParameterDescs relies on it
    // to skip the declaration.
    return glslTypes().value(glslType, DataType_Void);
}

QList<ParameterDesc> shaderParameterDescs(const OGLHelpers::ShaderDescriptions& stages)
{
    QList<ParameterDesc> out;
    for (const OGLHelpers::ShaderParam& param : OGLHelpers::programDeclarations(stages)) {
        // Other kinds of declaration are no tweaks and are skipped without a message, unlike a
        // custom parameter of unknown type, which is reported.
        if (param.kind != OGLHelpers::ShaderParam::Custom)
            continue;
        const DataType type = glslParameterType(param.type);
        if (type == DataType_Void) {
            ParameterErrorLog log(param.name);
            log.report("Unhandled type '%1%'").report(param.type);
            continue;
        }
        // A value that isn't a map gives empty annotations; the parameter itself is still listed.
        out.append({ param.name, type, param.value.toMap() });
    }
    return out;
}

QList<ParameterDesc> shaderParameterDescs(ResourceShader& shader)
{
    return shaderParameterDescs(shader.program(0, 0));
}

void createTweaks(
    ResourceShader* shader, const Object& target, TweaksCreationVisitor* extraVisitor, DataModifier* modifier)
{
    // With `false` matched tweaks stay in place but are set back to their declared defaults. The
    // lambdas may capture by reference because walk() calls them before it returns.
    walk(
        target, extraVisitor, modifier,
        [&](DataModifier* used) { return std::make_unique<ShaderDataTweaksCreator>(shader, target, used, false); },
        [&] { return shaderParameterDescs(*shader); });
}

void updateTweaks(
    ResourceShader* shader, const Object& target, TweaksCreationVisitor* extraVisitor, DataModifier* modifier)
{
    // With `true` a matched tweak keeps its value, so this suits a shader whose declarations
    // changed while the user's settings should survive.
    walk(
        target, extraVisitor, modifier,
        [&](DataModifier* used) { return std::make_unique<ShaderDataTweaksCreator>(shader, target, used, true); },
        [&] { return shaderParameterDescs(*shader); });
}

void createTweaks(const QList<ParameterDesc>& descs, const Object& target, TweaksCreationVisitor* extraVisitor,
    DataModifier* modifier)
{
    // There is no shader to resolve against, so the plain creator is used and URL defaults are
    // stored as written.
    walk(
        target, extraVisitor, modifier,
        [&](DataModifier* used) { return std::make_unique<DataTweaksCreator>(target, used, false); },
        [&] { return descs; });
}

std::string resolveShaderResourceUrl(const ResourceShader& shader, const std::string& text)
{
    // The shader's context is what a relative URL is resolved against. Text that gives no valid
    // URL yields an empty string, which then becomes the tweak's value.
    const ResourceUrl url = ResourceUrl::fromString(QString::fromStdString(text), shader.context());
    return url.isValid() ? url.toStdString() : std::string();
}

} // namespace Qvx
