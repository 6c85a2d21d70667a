/*
 * Turns shader instances and single tweaks into plain variant maps and merges such maps back into
 * the data. Each conversion builds a chain of modifiers and hands it to a generic visitor or
 * merge, whose hooks reshape member values, arrays and objects. On the way out the tweak array
 * becomes maps by category and group, which the object hook lifts to the top level; on the way in
 * the object hook flattens them and the array hook restores the array. simplifyResourceUrl writes
 * the short URLs that findResourceBySimplifiedUrl resolves, so the two must agree on their form.
 */
#include "shadertweaks/src/ShaderVariants.h"

#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"
#include "datautils/src/DataToVariantVisitor.h"
#include "datautils/src/DataVariantException.h"
#include "datautils/src/EnumValues.h"
#include "datautils/src/ITweaksDelegate.h"
#include "datautils/src/IdentifierKeyedArrays.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/MergeVariantInDataVisitor.h"
#include "datautils/src/ObjectSlot.h"
#include "datautils/src/SimpleVariantModifier.h"
#include "datautils/src/VariantErrorReporter.h"
#include "datautils/src/VariantHelpers.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/TweakResourceLookup.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Qvx {

using namespace PaintData;

namespace {

const QString kIdentifier = QStringLiteral("identifier");
const QString kValue = QStringLiteral("value");
const QString kTweaks = QStringLiteral("tweaks");
const QString kParameters = QStringLiteral("parameters");
const QString kMaterials = QStringLiteral("materials");

QString tr(const char* text)
{
    return QCoreApplication::translate("ShaderVariants", text);
}

bool isResourceUrlTweak(const Object& object)
{
    return isKindOf<DataTweakResourceUrl>(object);
}

// The owner's kind is tested before its primitive is read, since the hooks also run for members of
// other objects. The byte-array test limits the callers' toString() to values stored as text.
bool isUrlValue(const std::string& memberName, const Object& owner)
{
    return memberName == "value" && isResourceUrlTweak(owner)
        && owner.getPrimitive("value").type() == DataType_ByteArray;
}

// Records the failure and returns, so a hook that calls this must itself stop working on the
// value; the exception is raised later, from the collected reports.
void reportArrayError(VariantErrorReporter* reporter, const std::string& memberName, const QString& error)
{
    reportVariantError(
        reporter, tr("Error while parsing %1 member value: %2").arg(QString::fromStdString(memberName), error));
}

// Without the ShortUrls bit the value passes through unchanged, so the conversions add this
// modifier to their chains whatever the options are.
class UrlSimplifierModifier : public SimpleVariantModifier
{
public:
    explicit UrlSimplifierModifier(int options)
        : options_(options)
    {
    }

protected:
    void modifyObjectMember(QVariant& value, const std::string& memberName, const Object& owner) override
    {
        if ((options_ & ShaderVariant_ShortUrls) && isUrlValue(memberName, owner))
            value = simplifyResourceUrl(value.toString());
    }

private:
    int options_;
};

// Works in two steps that depend on each other: the array hook replaces the tweak array by a map
// of categories, and the object hook then reads that map from the converted "tweaks" member. The
// delegate is borrowed and must outlive the conversion.
class ShaderDataToVariantModifier : public SimpleVariantModifier
{
public:
    ShaderDataToVariantModifier(const QString& shaderName, const ITweaksDelegate* delegate)
        : shaderName_(shaderName)
        , delegate_(delegate)
    {
    }

protected:
    void modifyArrayMember(QVariant& value, const std::string& memberName, const Object& owner) override
    {
        const ObjectSlot slot(owner, QString::fromStdString(memberName));
        // The map is built in a copy, so that on an error `value` still holds the array it came
        // with.
        QVariant byIdentifier = value;
        const QString error = identifierMapFromArray(byIdentifier, kIdentifier, slot, {}, kValue);
        if (!error.isNull()) {
            reportArrayError(reporter(), memberName, error);
            return;
        }
        const QVariantMap values = byIdentifier.toMap();
        QVariantMap out;
        // Walks the data objects rather than the converted values, because a tweak's kind and its
        // group can be told only from the object; the converted value is then fetched by
        // identifier.
        for (auto [it, end] = slot.objectArray(); it != end; ++it) {
            const Object& tweak = *it;
            if (tweak.isNull())
                continue;
            const QString& category = isResourceUrlTweak(tweak) ? kMaterials : kParameters;
            const TweakDescPtr desc
                = delegate_ && isKindOf<DataTweakBase>(tweak) ? delegate_->findTweakValue(tweak) : TweakDescPtr();
            const QString group = desc ? desc->group : QString();
            const QString identifier = QString::fromStdString(tweak.getByteArray("identifier"));
            // QVariantMap lookups return copies, so each level is taken out, changed and inserted
            // again; without the write-back the new entry would be lost. A float tweak "gain" of
            // 0.5 in group "Surface" ends up as {"parameters": {"Surface": {"gain": 0.5}}}, and
            // without a group as {"parameters": {"gain": 0.5}}.
            QVariantMap categoryMap = out.value(category).toMap();
            if (group.isEmpty()) {
                categoryMap.insert(identifier, values.value(identifier));
            } else {
                QVariantMap groupMap = categoryMap.value(group).toMap();
                groupMap.insert(identifier, values.value(identifier));
                categoryMap.insert(group, groupMap);
            }
            out.insert(category, categoryMap);
        }
        value = out;
    }

    void modifyObject(QVariant& value, const Object& object) override
    {
        // The hook also sees objects of other types, such as the tweaks themselves; they keep
        // their converted form.
        if (object.isNull() || object.typeName() != "ShaderData")
            return;
        const QVariantMap converted = value.toMap();
        QVariantMap out;
        out.insert(QStringLiteral("shader"), shaderName_);
        out.insert(QStringLiteral("shaderInstance"), converted.value(QStringLiteral("name")));
        // Lifts "parameters" and "materials" beside "shader". The result starts from an empty map,
        // so the "tweaks" level and the instance's other members are left out. An instance without
        // tweaks gets neither category key.
        const QVariantMap tweaks = converted.value(kTweaks).toMap();
        for (auto it = tweaks.constBegin(); it != tweaks.constEnd(); ++it)
            out.insert(it.key(), it.value());
        value = out;
    }

private:
    QString shaderName_;
    const ITweaksDelegate* delegate_;
};

// Widget properties may hold vector and enum types that a reader of plain variants doesn't know;
// these are unpacked here. Vectors are compared by exact meta type, and a value of another type,
// such as a float or a string, is returned as it is.
QVariant exchangeValue(const QVariant& value)
{
    if (value.canConvert<EnumValues>())
        return enumValuesToVariant(value.value<EnumValues>());
    const int type = value.userType();
    if (type == qMetaTypeId<Float2>())
        return vectorToVariant(value.value<Float2>());
    if (type == qMetaTypeId<Float3>())
        return vectorToVariant(value.value<Float3>());
    if (type == qMetaTypeId<Float4>())
        return vectorToVariant(value.value<Float4>());
    if (type == qMetaTypeId<Int2>())
        return vectorToVariant(value.value<Int2>());
    if (type == qMetaTypeId<Int3>())
        return vectorToVariant(value.value<Int3>());
    if (type == qMetaTypeId<Int4>())
        return vectorToVariant(value.value<Int4>());
    return value;
}

// Adds the delegate's description to the converted tweak. Without a delegate or a description for
// this tweak the converted map is left as it was.
class TweakDescToVariantModifier : public SimpleVariantModifier
{
public:
    explicit TweakDescToVariantModifier(const ITweaksDelegate* delegate)
        : delegate_(delegate)
    {
    }

protected:
    void modifyObject(QVariant& value, const Object& object) override
    {
        if (!delegate_ || !isKindOf<DataTweakBase>(object))
            return;
        const TweakDescPtr desc = delegate_->findTweakValue(object);
        if (!desc)
            return;
        QVariantMap out = value.toMap();
        // Widget properties go in first: insert() replaces an existing key, so the fixed keys set
        // below win over a widget property of the same name.
        for (auto it = desc->widgetProperties.constBegin(); it != desc->widgetProperties.constEnd(); ++it)
            out.insert(it.key(), exchangeValue(it.value()));
        // Keeps what follows the last underscore: for "DataType_Float3" the underscore is at index
        // 8 and mid(9) gives "Float3". In a name without one, lastIndexOf gives -1 and mid(0)
        // keeps the whole name.
        QString typeName = QString::fromLatin1(dataTypeName(object.getPrimitive("value").type()));
        out.insert(QStringLiteral("dataType"), typeName.mid(typeName.lastIndexOf(QLatin1Char('_')) + 1));
        out.insert(QStringLiteral("properties"), desc->properties);
        out.insert(QStringLiteral("widget"), widgetKindName(unsigned(desc->widget)));
        const auto group = desc->properties.constFind(QStringLiteral("group"));
        if (group != desc->properties.constEnd() && group->canConvert<QString>())
            out.insert(QStringLiteral("group"), group->toString());
        value = out;
    }

private:
    const ITweaksDelegate* delegate_;
};

// Replaces a URL by the full URL of the resource it names. Text that names no resource is merged
// as written.
class MergeTweakModifier : public SimpleVariantModifier
{
protected:
    void modifyObjectMember(QVariant& value, const std::string& memberName, const Object& owner) override
    {
        if (!isUrlValue(memberName, owner))
            return;
        if (AbstractResource* resource = findResourceBySimplifiedUrl(value.toString()))
            value = QString::fromStdString(resource->resourceUrl().toStdString());
    }
};

// The inverse of ShaderDataToVariantModifier. Here the object hook has to come first: it puts a
// map keyed by identifier under "tweaks", which the array hook then turns into the array form of
// the data.
class MergeShaderDataModifier : public SimpleVariantModifier
{
protected:
    void modifyArrayMember(QVariant& value, const std::string& memberName, const Object& owner) override
    {
        const QString error = identifierMapToArray(
            value, kIdentifier, ObjectSlot(owner, QString::fromStdString(memberName)), {}, kValue);
        if (!error.isNull())
            reportArrayError(reporter(), memberName, error);
    }

    void modifyObject(QVariant& value, const Object& object) override
    {
        if (object.isNull() || object.typeName() != "ShaderData" || !value.canConvert<QVariantMap>())
            return;
        const QVariantMap incoming = value.toMap();
        QVariantMap tweaks;
        // The order of this list decides between duplicates, because flattenTweakMaps keeps an
        // entry the target already has. A "gain" of 0.2 under "parameters" therefore beats a
        // "gain" of 0.7 under "tweaks". An entry that isn't a map is skipped.
        for (const QString& key : { kParameters, kMaterials, kTweaks }) {
            const auto it = incoming.constFind(key);
            if (it != incoming.constEnd() && it->canConvert<QVariantMap>())
                flattenTweakMaps(tweaks, it->toMap());
        }
        QVariantMap out;
        // The key is left out when there are no values, so a variant with nothing but
        // "shaderInstance" reaches the merge as "name" alone. The incoming "shader" is not carried
        // over either.
        if (!tweaks.isEmpty())
            out.insert(kTweaks, tweaks);
        const auto instance = incoming.constFind(QStringLiteral("shaderInstance"));
        if (instance != incoming.constEnd())
            out.insert(QStringLiteral("name"), *instance);
        value = out;
    }
};

QVariant dataToVariant(const Object& object, const VariantModifierFunction& modifier, const QStringList& filters)
{
    DataToVariantVisitor visitor(filters, 1);
    visitor.setModifier(modifier);
    object.accept(visitor);
    // Hooks can only report, so the errors of the whole walk are gathered and raised here as one
    // exception, and the partial result is dropped.
    if (visitor.errorReporter().hasReports())
        throw DataVariantException(
            tr("Data to variant error: %1").arg(visitor.errorReporter().toString()).toStdString());
    return visitor.result();
}

// "project" and digits anywhere in the context's full dotted name.
bool inProject(const AbstractResource* resource)
{
    // The pattern is not anchored: "a.project12.b" matches, "a.project.b" doesn't because at least
    // one digit must follow. A resource without context counts as outside a project.
    static const QRegularExpression project(QStringLiteral("%1\\d+").arg(QStringLiteral("project")));
    const ResourceContext* context = resource->context();
    return context && project.match(context->fullName()).hasMatch();
}

// The file name, with its extension, of the file the resource is read from.
QString fileNameOf(const AbstractResource* resource)
{
    return resource->fileUrl(ResourceUrl()).url().fileName();
}

} // namespace

QVariant shaderDataToVariant(
    const Object& shaderData, const QString& shaderName, const ITweaksDelegate* delegate, int options)
{
    VariantModifiers chain;
    chain.add(ShaderDataToVariantModifier(shaderName, delegate)).add(UrlSimplifierModifier(options));
    return dataToVariant(shaderData, chain, kShaderUidFilter);
}

QVariantMap shaderDefinitionsFormat()
{
    return { { QStringLiteral("version"), QStringLiteral("1.0") } };
}

void mergeVariantInShaderData(const Object& shaderData, DataModifier* modifier, const QVariant& variant)
{
    VariantModifiers chain;
    // The first modifier handles single member values and the second arrays and whole objects, so
    // they override different hooks of the same merge.
    chain.add(MergeTweakModifier()).add(MergeShaderDataModifier());
    mergeVariantInData(shaderData, variant, modifier, kShaderUidFilter + kShaderIdentifierFilter, chain);
}

void mergeVariantInTweak(const Object& tweak, DataModifier* modifier, const QVariant& variant)
{
    VariantModifiers chain;
    chain.add(MergeTweakModifier());
    mergeVariantInData(tweak, variant, modifier, kShaderUidFilter + kShaderIdentifierFilter, chain);
}

QVariant tweakDescriptionToVariant(const Object& tweak, const ITweaksDelegate* delegate, int options)
{
    VariantModifiers chain;
    chain.add(TweakDescToVariantModifier(delegate)).add(UrlSimplifierModifier(options));
    return dataToVariant(tweak, chain, kShaderUidFilter + kShaderValueFilter);
}

QVariant tweakValueToVariant(const Object& tweak, int options)
{
    VariantModifiers chain;
    chain.add(UrlSimplifierModifier(options));
    // The whole tweak is converted and its "value" picked out afterwards, because the URL modifier
    // needs the owning tweak to recognise a URL. The result is an invalid QVariant if the
    // conversion yields no such entry.
    return dataToVariant(tweak, chain, kShaderUidFilter + kShaderIdentifierFilter).toMap().value(kValue);
}

QString simplifyResourceUrl(const QString& text)
{
    // Both are needed: the resource supplies the short name, and the parsed text supplies the
    // authority. If either fails, the text is returned as it came.
    AbstractResource* resource = findTweakResource(text);
    const ResourceUrl parsed = ResourceUrl::fromString(text, nullptr);
    if (!resource || !parsed.isValid())
        return text;
    const bool project = inProject(resource);
    QString shortName;
    // An image, or a preset (named by its class so that this module links none of the preset modules).
    if (qobject_cast<ResourceImage*>(resource) || resource->inherits("Qvx::ResourcePreset")) {
        shortName = project ? resource->name() : fileNameOf(resource);
    } else if (auto* graph = qobject_cast<ResourceTavrel*>(resource)) {
        // The read lock is held until the end of this branch, covering the package pointer as well
        // as the names read through it and the graph's label.
        const ResourceLockGuard lock(ResourceLockGuard::Read, graph);
        const ResourceTavrelPackage* package = graph->package();
        // The graph keeps only a weak link to its package: without it there is no file to name.
        if (!package)
            return text;
        const QString packageName = project ? package->name() : fileNameOf(package);
        shortName = QStringLiteral("%1/%2").arg(packageName, graph->label());
    } else {
        return text;
    }
    // An empty name would give "//authority/", which the pattern in findResourceBySimplifiedUrl
    // can't match, since it asks for at least one character after the last slash.
    if (shortName.isEmpty())
        return text;
    return QStringLiteral("//%1/%2").arg(parsed.authority(), shortName);
}

AbstractResource* findResourceBySimplifiedUrl(const QString& text)
{
    // Extensions are matched but not captured. "//lib/wood.png" gives the name "wood" and no
    // parent; "//lib/pack.ext/grain" gives the parent "pack" and the name "grain", looked up as
    // "pack/grain". A name with two dots, such as "a.b.png", doesn't match and goes to the plain
    // lookup below.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^//(?<authority>[^/]+)(/(?<parent>[^/.]+)(\.[^/.]+)?)?/(?<name>[^/.]+)(\.[^/.]+)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const QString parent = match.captured(QStringLiteral("parent"));
        const QString name = match.captured(QStringLiteral("name"));
        const QString key = parent.isEmpty() ? name : QStringLiteral("%1/%2").arg(parent, name);
        const ResourceUrl url = ResourceUrl::fromParts(match.captured(QStringLiteral("authority")), key, QByteArray());
        // A miss is not final: text of the short form that finds nothing here still gets the plain
        // lookup.
        if (AbstractResource* resource = findResourceAmongTweakKinds(url))
            return resource;
    }
    return findTweakResource(text);
}

void flattenTweakMaps(QVariantMap& target, const QVariantMap& source)
{
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        // Group names vanish in the recursion, so equal identifiers in different groups compete
        // and the first in key order stays. In {"Surface": {"gain": 0.2}, "gain": 0.7} the key
        // "Surface" sorts before "gain", so the target gets 0.2.
        if (it->canConvert<QVariantMap>())
            flattenTweakMaps(target, it->toMap());
        else if (!target.contains(it.key()))
            target.insert(it.key(), it.value());
    }
}

} // namespace Qvx
