/*
 * Builds a single table of named filters on the first lookup and answers later lookups from it.
 * The constructor first fills the defaults, then copies each one, then collects the copies'
 * addresses in a list. That list is what all() hands out and what find() walks; forParameterKey()
 * only turns a key into a name for find(). The pointers lead into the table itself, so they stay
 * valid as long as it exists, and an edit through one of them is seen by whoever holds the same
 * pointer.
 */
#include "resourcesview/src/StandardFilters.h"

#include <deque>

namespace Qvx::StandardFilters {

namespace {

using A = AbstractResource;

struct Table
{
    // The rows are written in alphabetical order because nothing sorts them afterwards: all()
    // lists the copies just as they stand here, so a new row belongs at its sorted place.
    Table()
    {
        // Selector rows carry their filters under this name.
        qRegisterMetaType<const ResourcesFilter*>("const Qvx::ResourcesFilter*");
        const QString image = QStringLiteral("u:%1").arg(QStringLiteral("image"));
        const auto usages = [](int flags) { return A::Usages(flags); };
        defaults.emplace_back(
            QStringLiteral("Alphas picker"), QStringLiteral("alpha "), usages(A::MASK | A::PROCEDURAL));
        defaults.emplace_back(QStringLiteral("Baked maps picker"), QStringLiteral("project "), usages(A::TEXTURE));
        defaults.emplace_back(QStringLiteral("Bitmap masks picker"), QString(), usages(A::TEXTURE));
        defaults.emplace_back(QStringLiteral("Emitters picker"), QString(), usages(A::EMITTER));
        // Here the terms come as a list, without usage flags: "u:image" is a term of its own,
        // apart from "environment ". The trailing space lets text appended to the query start a
        // new word.
        defaults.emplace_back(
            QStringLiteral("Environments picker"), QStringList({ image, QStringLiteral("environment ") }));
        defaults.emplace_back(QStringLiteral("Filters picker"), QString(), usages(A::FILTER));
        defaults.emplace_back(QStringLiteral("Generators picker"), QString(), usages(A::GENERATOR));
        defaults.emplace_back(QStringLiteral("Image inputs picker"), QStringLiteral("procedural,texture "),
            usages(A::MATERIAL | A::ENVIRONMENT | A::MASK | A::TEXTURE | A::FILTER | A::PROCEDURAL | A::GENERATOR
                | A::LUT));
        defaults.emplace_back(QStringLiteral("Layers presets picker"), QString(), usages(A::PRESET_LAYERS));
        defaults.emplace_back(
            QStringLiteral("Look-Up Tables picker"), QStringList({ image, QStringLiteral("colorlut ") }));
        defaults.emplace_back(QStringLiteral("Materials picker"), QStringLiteral("material "),
            usages(A::MATERIAL | A::FILTER | A::PRESET_MATERIAL));
        defaults.emplace_back(QStringLiteral("Other maps"), image, usages(A::TEXTURE));
        defaults.emplace_back(QStringLiteral("Receivers picker"), QString(), usages(A::RECEIVER));
        defaults.emplace_back(QStringLiteral("Shaders picker"), QString(), usages(A::SHADER));
        // The same query and usages as "Image inputs picker", plus PRESET_MATERIAL.
        defaults.emplace_back(QStringLiteral("Single channels picker"), QStringLiteral("procedural,texture "),
            usages(A::MATERIAL | A::ENVIRONMENT | A::MASK | A::TEXTURE | A::FILTER | A::PROCEDURAL | A::PRESET_MATERIAL
                | A::GENERATOR | A::LUT));
        defaults.emplace_back(QStringLiteral("Stencils picker"), QStringLiteral("procedural,alpha "),
            usages(A::MASK | A::TEXTURE | A::PROCEDURAL));
        defaults.emplace_back(QStringLiteral("Textures picker"), QStringLiteral("texture "),
            usages(A::ENVIRONMENT | A::TEXTURE | A::LUT));
        // A deque never moves its elements: each copy keeps pointing at its default.
        for (const ResourcesFilter& filter : defaults)
            copies.emplace_back(filter);
        for (ResourcesFilter& copy : copies)
            pointers.append(&copy);
    }

    // Declared before the copies, so destroyed after them: a copy's link to its default never
    // dangles.
    std::deque<ResourcesFilter> defaults;
    std::deque<ResourcesFilter> copies;
    QList<ResourcesFilter*> pointers;
};

const Table& table()
{
    // The table is const, but its list holds pointers to non-const filters, which is how callers
    // can edit the working copies.
    static const Table filters;
    return filters;
}

} // namespace

const QList<ResourcesFilter*>& all()
{
    return table().pointers;
}

// Compares whole names, case included.
ResourcesFilter* find(const QString& name)
{
    for (ResourcesFilter* filter : all()) {
        if (filter->name() == name)
            return filter;
    }
    return nullptr;
}

// The names below must match the table's rows letter for letter; after renaming a row there,
// find() would return null here.
ResourcesFilter* forParameterKey(const QString& key)
{
    if (key == QLatin1String("TEXTURE"))
        return find(QStringLiteral("Textures picker"));
    if (key == QLatin1String("ENVIRONMENT"))
        return find(QStringLiteral("Environments picker"));
    if (key == QLatin1String("LUT"))
        return find(QStringLiteral("Look-Up Tables picker"));
    if (key == QLatin1String("MATERIAL"))
        return find(QStringLiteral("Materials picker"));
    return nullptr;
}

} // namespace Qvx::StandardFilters
