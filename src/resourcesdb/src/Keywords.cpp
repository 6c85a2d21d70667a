/*
 * Translates usage flags and class names into search words, and words back into flags, through
 * fixed tables. Flags become words one bit at a time, but a word can stand for several flags, so a
 * round trip can widen the set: MATERIAL alone becomes "basematerial", which reads back as 0x201.
 * Class names go one way only, from a resource's meta-object to a word. The hash tables are built
 * on first use and only read after that.
 */
#include "resourcesdb/src/Keywords.h"

#include "resources/src/AbstractResource.h"

#include <QHash>
#include <QMetaObject>

namespace Qvx::ResourcesDB {

namespace {

// Bounds the loop in usageKeywords(): a flag above this one is skipped there until the constant is
// raised, even if usageKeyword() has a word for it.
constexpr int kHighestUsageFlag = AbstractResource::LUT;

} // namespace

QString usageKeyword(int usage)
{
    // The whole value is compared, not its bits, so a mask has to be split first, as
    // usageKeywords() does. MATERIAL and PRESET_MATERIAL share a word and cannot be told apart
    // afterwards.
    switch (usage) {
    case AbstractResource::MATERIAL:
    case AbstractResource::PRESET_MATERIAL:
        return QStringLiteral("basematerial");
    case AbstractResource::ENVIRONMENT:
        return QStringLiteral("environment");
    case AbstractResource::MASK:
        return QStringLiteral("alpha");
    case AbstractResource::TEXTURE:
        return QStringLiteral("texture");
    case AbstractResource::FILTER:
        return QStringLiteral("filter");
    case AbstractResource::EMITTER:
        return QStringLiteral("emitter");
    case AbstractResource::RECEIVER:
        return QStringLiteral("receiver");
    case AbstractResource::PROCEDURAL:
        return QStringLiteral("procedural");
    case AbstractResource::PRESET_BRUSH:
        return QStringLiteral("brush");
    case AbstractResource::PRESET_PARTICLE:
        return QStringLiteral("particle");
    case AbstractResource::PRESET_TOOL:
        return QStringLiteral("tool");
    case AbstractResource::SHADER:
        return QStringLiteral("shader");
    case AbstractResource::PRESET_EXPORT:
        return QStringLiteral("export");
    case AbstractResource::GENERATOR:
        return QStringLiteral("generator");
    case AbstractResource::PRESET_LAYERS:
        return QStringLiteral("smartmaterial");
    case AbstractResource::PRESET_MASK:
        return QStringLiteral("smartmask");
    case AbstractResource::LUT:
        return QStringLiteral("colorlut");
    case AbstractResource::ANY_USAGE:
        return QStringLiteral("resource");
    default:
        return QString();
    }
}

QSet<QString> usageKeywords(int usages)
{
    QSet<QString> keywords;
    // Doubles from 0x1 up to and including the highest flag: 0x18 passes the test at 0x8 and at
    // 0x10 and gives "alpha" and "texture". The set absorbs a word that two flags share.
    for (int bit = 0x1; bit <= kHighestUsageFlag; bit <<= 1) {
        if ((usages & bit) == bit)
            keywords.insert(usageKeyword(bit));
    }
    return keywords;
}

int usagesFromKeyword(const QString& keyword)
{
    // Some words cover several flags: "image" is 0x40000 | 0x10 | 0x8 | 0x2 (colorlut, texture,
    // alpha, environment) and "script" is 0x40 | 0x80 (emitter, receiver). "mesh" is listed with
    // 0, the same answer as an unknown word. A new usage needs a row here as well as a case in
    // usageKeyword().
    static const QHash<QString, int> table = {
        { QStringLiteral("basematerial"), 0x201 },
        { QStringLiteral("environment"), 0x2 },
        { QStringLiteral("colorlut"), 0x40000 },
        { QStringLiteral("alpha"), 0x8 },
        { QStringLiteral("texture"), 0x10 },
        { QStringLiteral("filter"), 0x20 },
        { QStringLiteral("emitter"), 0x40 },
        { QStringLiteral("receiver"), 0x80 },
        { QStringLiteral("procedural"), 0x100 },
        { QStringLiteral("brush"), 0x400 },
        { QStringLiteral("particle"), 0x800 },
        { QStringLiteral("tool"), 0x1000 },
        { QStringLiteral("shader"), 0x2000 },
        { QStringLiteral("export"), 0x4000 },
        { QStringLiteral("generator"), 0x8000 },
        { QStringLiteral("smartmaterial"), 0x10000 },
        { QStringLiteral("smartmask"), 0x20000 },
        { QStringLiteral("script"), 0xC0 },
        { QStringLiteral("preset"), 0x1E00 },
        { QStringLiteral("mesh"), 0x0 },
        { QStringLiteral("image"), 0x4001A },
        { QStringLiteral("tavrel"), 0x8139 },
        { QStringLiteral("resource"), -1 },
    };
    return table.value(keyword, 0);
}

QString kindKeyword(const QMetaObject* metaObject)
{
    // Keys are the names className() returns, namespace included, so a class that is renamed or
    // moved loses its word until its row follows. A class listed with an empty string answers like
    // one that is not listed.
    static const QHash<QString, QString> table = {
        { QStringLiteral("Qvx::ResourceParticles"), QStringLiteral("script") },
        { QStringLiteral("Qvx::ResourcePreset"), QStringLiteral("preset") },
        { QStringLiteral("Qvx::SmartMask"), QStringLiteral("smartmask") },
        { QStringLiteral("Qvx::ResourceParticlesMesh"), QString() },
        { QStringLiteral("Qvx::ResourceImage"), QStringLiteral("image") },
        { QStringLiteral("Qvx::ResourceTavrelPackage"), QString() },
        { QStringLiteral("Qvx::ResourceCollisionMesh"), QString() },
        { QStringLiteral("Qvx::ResourceScene"), QString() },
        { QStringLiteral("Qvx::ResourceTavrel"), QStringLiteral("tavrel") },
        { QStringLiteral("Qvx::ResourceShader"), QStringLiteral("shader") },
        { QStringLiteral("Qvx::ResourceExportPreset"), QStringLiteral("export") },
        { QStringLiteral("Qvx::ResourceLayersPreset"), QStringLiteral("smartmaterial") },
        { QStringLiteral("Qvx::AbstractResource"), QStringLiteral("resource") },
    };
    if (!metaObject)
        return QString();
    return table.value(QString::fromLatin1(metaObject->className()));
}

QString kindKeyword(const AbstractResource& resource)
{
    // metaObject() is virtual, so a reference to the base class still gives the word of the
    // object's own class, provided that class declares Q_OBJECT.
    return kindKeyword(resource.metaObject());
}

QStringList helpUsageKeywords()
{
    // searchHelpText() joins this list as it stands, so the order here is the order shown to the
    // user.
    return { QStringLiteral("basematerial"), QStringLiteral("environment"), QStringLiteral("colorlut"),
        QStringLiteral("alpha"), QStringLiteral("texture"), QStringLiteral("filter"), QStringLiteral("emitter"),
        QStringLiteral("receiver"), QStringLiteral("procedural"), QStringLiteral("brush"), QStringLiteral("particle"),
        QStringLiteral("tool"), QStringLiteral("shader"), QStringLiteral("generator"), QStringLiteral("smartmaterial"),
        QStringLiteral("smartmask") };
}

} // namespace Qvx::ResourcesDB
