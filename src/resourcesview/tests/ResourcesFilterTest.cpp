/*
 * Checks filters that are made of an ordered list of terms, each a query with a label, and the
 * standard set of them offered by name. Terms are built from a usage mask or from texts, edited by
 * index, and joined with spaces into one query. A copied filter remembers the address of its
 * source as its default and can be reset to the source's current terms, so the source has to
 * outlive the copy. The standard filters are shared objects, so a test that edits one has to reset
 * it before it ends.
 */
#include "resourcesview/src/ResourcesFilter.h"

#include "resourcesdb/src/Query.h"
#include "resourcesview/src/StandardFilters.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

using A = AbstractResource;
using Term = ResourcesFilter::Term;

// Collects the term queries in order, empty ones included, where query() would skip them. Labels
// are left out.
QStringList queriesOf(const ResourcesFilter& filter)
{
    QStringList queries;
    for (int i = 0; i < filter.termCount(); ++i)
        queries << filter.termAt(i).query;
    return queries;
}

// The standard filters with the usage masks the picker presets name and the terms they must hold.
TEST(StandardFiltersTest, EveryWorkingCopyHoldsItsTermsAndPointsAtItsDefault)
{
    struct Row
    {
        const char* name;
        int usages; // -1: built from a list of queries
        QStringList terms;
    };
    // The keywords stand in alphabetical order. Two usages can share one: 295739 is 295227 plus
    // 512, yet both masks give this same term.
    const QString all = QStringLiteral("u:alpha,basematerial,colorlut,environment,filter,generator,procedural,texture");
    const Row rows[] = {
        { "Alphas picker", 264, { "u:alpha,procedural", "alpha" } },
        { "Baked maps picker", 16, { "u:texture", "project" } },
        { "Bitmap masks picker", 16, { "u:texture" } },
        { "Emitters picker", 64, { "u:emitter" } },
        { "Environments picker", -1, { "u:image", "environment" } },
        { "Filters picker", 32, { "u:filter" } },
        { "Generators picker", 32768, { "u:generator" } },
        { "Image inputs picker", 295227, { all, "procedural,texture" } },
        { "Layers presets picker", 65536, { "u:smartmaterial" } },
        { "Look-Up Tables picker", -1, { "u:image", "colorlut" } },
        { "Materials picker", 545, { "u:basematerial,filter", "material" } },
        { "Other maps", 16, { "u:texture", "u:image" } },
        { "Receivers picker", 128, { "u:receiver" } },
        { "Shaders picker", 8192, { "u:shader" } },
        { "Single channels picker", 295739, { all, "procedural,texture" } },
        { "Stencils picker", 280, { "u:alpha,procedural,texture", "procedural,alpha" } },
        { "Textures picker", 262162, { "u:colorlut,environment,texture", "texture" } },
    };
    // Fatal on a mismatch, because the loop indexes both lists with the same i. The table must
    // therefore follow the order of all().
    ASSERT_EQ(StandardFilters::all().size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const PickerPreset* copy = StandardFilters::all().at(int(i));
        EXPECT_EQ(copy->name(), QString::fromLatin1(row.name));
        // Compares addresses: a lookup by name hands out the shared object itself, not a copy of
        // it.
        EXPECT_EQ(StandardFilters::find(QString::fromLatin1(row.name)), copy);
        EXPECT_EQ(queriesOf(*copy), row.terms);
        for (int t = 0; t < copy->termCount(); ++t)
            EXPECT_TRUE(copy->termAt(t).label.isEmpty());
        const ResourcesFilter* original = copy->defaultFilter();
        // Fatal, since the pointer is dereferenced below.
        ASSERT_NE(original, nullptr);
        ASSERT_NE(original, copy);
        // The chain is one step deep: the working copy points at its default, and the default at
        // nothing. The two still compare equal below, so equality does not cover the default
        // pointer.
        EXPECT_EQ(original->defaultFilter(), nullptr);
        EXPECT_EQ(*original, *copy);
        // The usage mask of the picker preset gives the first term again.
        if (row.usages >= 0) {
            EXPECT_EQ(ResourcesFilter(QString(), QString(), A::Usages(row.usages)).termQuery(0), row.terms.first());
        }
    }
    // The lookup is case-sensitive; an unknown name gives null.
    EXPECT_EQ(StandardFilters::find(QStringLiteral("textures picker")), nullptr);
}

TEST(StandardFiltersTest, ParameterKeysNameTheirWorkingCopies)
{
    const std::pair<const char*, const char*> rows[] = {
        { "TEXTURE", "Textures picker" },
        { "ENVIRONMENT", "Environments picker" },
        { "LUT", "Look-Up Tables picker" },
        { "MATERIAL", "Materials picker" },
    };
    // Both sides are pointers, so the key has to lead to the very same working copy as the name.
    for (const auto& [key, name] : rows)
        EXPECT_EQ(StandardFilters::forParameterKey(QString::fromLatin1(key)),
            StandardFilters::find(QString::fromLatin1(name)));
    EXPECT_EQ(StandardFilters::forParameterKey(QStringLiteral("texture")), nullptr);
    EXPECT_EQ(StandardFilters::forParameterKey(QString()), nullptr);
}

TEST(StandardFiltersTest, AnEditedWorkingCopyResetsToItsDefault)
{
    ResourcesFilter* textures = StandardFilters::find(QStringLiteral("Textures picker"));
    // Index -1 is the last term, so with two terms this replaces the second, "texture", and leaves
    // the usage term alone.
    textures->setTermQuery(-1, QStringLiteral("rust"));
    EXPECT_EQ(textures->query(), QStringLiteral("u:colorlut,environment,texture rust"));
    // A fresh lookup sees the edit, as it returns the same object. Without the reset that follows,
    // tests run later in this process would see "rust" too.
    EXPECT_EQ(StandardFilters::find(QStringLiteral("Textures picker"))->query(), textures->query());
    textures->resetToDefault();
    EXPECT_EQ(textures->query(), QStringLiteral("u:colorlut,environment,texture texture"));
    EXPECT_EQ(textures->defaultFilter()->query(), textures->query());
}

TEST(ResourcesFilterTest, ConstructionFromUsagesAndQueries)
{
    // A blank text and an empty mask add no term at all, instead of an empty one.
    EXPECT_EQ(ResourcesFilter(QStringLiteral("n"), QStringLiteral("  "), A::Usages()).termCount(), 0);
    const ResourcesFilter none(QStringLiteral("n"), QString(), A::Usages());
    EXPECT_TRUE(none.query().isEmpty());
    // Reading a term that does not exist gives an empty one and does not fail.
    EXPECT_TRUE(none.termAt(0).isEmpty());
    // MATERIAL and PRESET_MATERIAL share one keyword; 0x4 has none and gives an empty one.
    EXPECT_EQ(queriesOf(ResourcesFilter(QString(), QString(), A::Usages(A::MATERIAL | A::PRESET_MATERIAL))),
        QStringList({ "u:basematerial" }));
    // The text is trimmed and becomes a second term after the usage term.
    EXPECT_EQ(queriesOf(ResourcesFilter(QString(), QStringLiteral(" wood "), A::Usages(0x4 | A::TEXTURE))),
        QStringList({ "u:,texture", "wood" }));
    // Each entry is trimmed and blank ones are dropped, so four entries give two terms. The space
    // inside "b c" does not split it.
    EXPECT_EQ(queriesOf(ResourcesFilter(QStringLiteral("l"), QStringList({ " a ", "", "  ", "b c" }))),
        QStringList({ "a", "b c" }));
    EXPECT_EQ(ResourcesFilter().defaultFilter(), nullptr);
    EXPECT_TRUE(ResourcesFilter().name().isEmpty());
}

TEST(ResourcesFilterTest, IndexRuleOfEveryTermOperation)
{
    // A negative index has the count added. With two terms, -1 means 1 and -2 means 0, while -3
    // gives -1, which is out of range and changes nothing. An insertion also accepts the count
    // itself, here 2, to append; -1 therefore inserts before the last term, not after it.
    const ResourcesFilter ab(QStringLiteral("f"), QStringList({ "A", "B" }));
    struct Row
    {
        const char* what;
        std::function<void(ResourcesFilter&)> edit;
        QStringList terms;
    };
    const Row rows[] = {
        { "insert at count appends", [](ResourcesFilter& f) { f.insertTerm(2, QStringLiteral(" N ")); },
            { "A", "B", "N" } },
        { "insert at -1 goes before the last", [](ResourcesFilter& f) { f.insertTerm(-1, QStringLiteral("N")); },
            { "A", "N", "B" } },
        { "insert at 0", [](ResourcesFilter& f) { f.insertTerm(0, QStringLiteral("N")); }, { "N", "A", "B" } },
        { "insert past the end", [](ResourcesFilter& f) { f.insertTerm(3, QStringLiteral("N")); }, { "A", "B" } },
        { "insert before the start", [](ResourcesFilter& f) { f.insertTerm(-3, QStringLiteral("N")); }, { "A", "B" } },
        { "remove -1", [](ResourcesFilter& f) { f.removeTerm(-1); }, { "A" } },
        { "remove -2", [](ResourcesFilter& f) { f.removeTerm(-2); }, { "B" } },
        { "remove out of range", [](ResourcesFilter& f) { f.removeTerm(2); }, { "A", "B" } },
        { "set keeps blanks", [](ResourcesFilter& f) { f.setTermQuery(-1, QStringLiteral(" x ")); }, { "A", " x " } },
        { "set out of range", [](ResourcesFilter& f) { f.setTermQuery(-3, QStringLiteral("x")); }, { "A", "B" } },
        { "append trims", [](ResourcesFilter& f) { f.appendTerm(QStringLiteral(" x ")); }, { "A", "B", "x" } },
        { "append blank", [](ResourcesFilter& f) { f.appendTerm(QStringLiteral("  ")); }, { "A", "B", "" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row edits its own copy, so the edits do not add up.
        ResourcesFilter filter = ab;
        row.edit(filter);
        EXPECT_EQ(queriesOf(filter), row.terms);
    }
    ResourcesFilter empty;
    // With no terms, -1 stays -1 and is ignored, while 0 equals the count and appends.
    empty.insertTerm(-1, QStringLiteral("N"));
    EXPECT_EQ(empty.termCount(), 0);
    empty.insertTerm(0, QStringLiteral("N"));
    EXPECT_EQ(queriesOf(empty), QStringList({ "N" }));

    ResourcesFilter three(QStringLiteral("f"), QStringList({ "A", "B", "C" }));
    // An empty query does not remove the term: the count stays 3 and the later indices hold, but
    // the joined text leaves it out without a double space.
    three.setTermQuery(1, QString());
    EXPECT_EQ(three.termCount(), 3);
    EXPECT_EQ(three.query(), QStringLiteral("A C"));
    // Both ends are included and follow the same index rule: -2 of three terms is 1, so this joins
    // "A" with the empty term.
    EXPECT_EQ(three.query(0, -2), QStringLiteral("A"));
    // Resolves to the range from 2 to 0, and a reversed range gives an empty text. So does an end
    // past the last term, as below; it is not clamped to the last one.
    EXPECT_EQ(three.query(-1, 0), QString());
    EXPECT_EQ(three.query(0, 3), QString());
    EXPECT_EQ(three.termQuery(-1), QStringLiteral("C"));
    EXPECT_EQ(three.termAt(5), Term());
    // With a single term, -2 becomes -1, which is out of range, so the result is empty even though
    // term 0 exists.
    EXPECT_EQ(ResourcesFilter(QString(), QStringList({ "A" })).query(0, -2), QString());
    EXPECT_EQ(ab.query(0, -2), QStringLiteral("A"));
}

TEST(ResourcesFilterTest, CopiesMovesAndResets)
{
    const ResourcesFilter original(QStringLiteral("orig"), QStringLiteral("wood"), A::Usages(A::TEXTURE));
    ResourcesFilter working(original);
    EXPECT_EQ(working.defaultFilter(), &original);
    // A copy of the working copy defaults to the working copy.
    ResourcesFilter second(working);
    EXPECT_EQ(second.defaultFilter(), &working);
    EXPECT_EQ(second.derived().defaultFilter(), &second);

    // A reset takes the default's terms as they are now.
    working.setTermQuery(-1, QStringLiteral("rust"));
    // The default is read at the time of the reset, so the edit made to working after the copy
    // arrives here. Resetting working afterwards takes "wood" from original.
    second.resetToDefault();
    EXPECT_EQ(second.query(), QStringLiteral("u:texture rust"));
    working.resetToDefault();
    EXPECT_EQ(working.query(), QStringLiteral("u:texture wood"));
    EXPECT_EQ(working.name(), QStringLiteral("orig"));

    // A filter without default, or whose default is itself, keeps its terms.
    ResourcesFilter alone(QStringLiteral("a"), QStringList({ "x" }));
    alone.resetToDefault();
    EXPECT_EQ(alone.query(), QStringLiteral("x"));
    ResourcesFilter self(QStringLiteral("s"), QStringList({ "x" }));
    // The temporary is a copy of self and so defaults to self. The assignment takes that pointer
    // over, which leaves the filter as its own default.
    self = ResourcesFilter(self);
    EXPECT_EQ(self.defaultFilter(), &self);
    self.setTermQuery(0, QStringLiteral("y"));
    self.resetToDefault();
    EXPECT_EQ(self.query(), QStringLiteral("y"));

    // A moved temporary keeps its source's default, never the temporary's address.
    const ResourcesFilter moved = ResourcesFilter(working);
    EXPECT_EQ(moved.defaultFilter(), &working);
    // Moving hands over the default that second had, &working, where copying would have made it
    // &second.
    ResourcesFilter fromMove(std::move(second));
    EXPECT_EQ(fromMove.defaultFilter(), &working);
    ResourcesFilter assigned;
    // Assignment takes the default of the right-hand side, &original, unlike copy construction,
    // which would point at working itself.
    assigned = working;
    EXPECT_EQ(assigned.defaultFilter(), &original);
}

TEST(ResourcesFilterTest, FlatteningAndHashUseTheNormalizedQuery)
{
    const ResourcesFilter original(QStringLiteral("orig"), QStringList({ "u:texture", "wood" }));
    const ResourcesFilter working(original);
    const QString normalized = ResourcesDB::normalizedQuery(QStringLiteral("u:texture wood"));

    // All terms become a single one with the normalized text. Given no name, the filter keeps its
    // own and uses it as the label; the default of working is kept too, whereas normalized() below
    // returns a filter without one.
    const ResourcesFilter flat = working.flattened(QString(), false);
    EXPECT_EQ(flat.name(), QStringLiteral("orig"));
    ASSERT_EQ(flat.termCount(), 1);
    EXPECT_EQ(flat.termAt(0), (Term { normalized, QStringLiteral("orig") }));
    EXPECT_EQ(flat.defaultFilter(), &original);
    const ResourcesFilter named = working.normalized(QStringLiteral("mine"), false);
    EXPECT_EQ(named.termAt(0).label, QStringLiteral("mine"));
    EXPECT_EQ(named.defaultFilter(), nullptr);

    // Neither the order of the terms, nor the repeated "wood", nor the name affects the hash.
    const ResourcesFilter reordered(QStringLiteral("other"), QStringList({ "wood", "u:texture", "wood" }));
    EXPECT_EQ(reordered.queryHash(), original.queryHash());
    // The fixed seed 0 is part of the expected value; another seed could give a different hash.
    EXPECT_EQ(original.queryHash(), qHash(normalized, 0));
    EXPECT_NE(ResourcesFilter(QString(), QStringList({ "rust" })).queryHash(), original.queryHash());
    EXPECT_EQ(original.fullQuery(), original.query());
    EXPECT_EQ(original.queryCount(), 2);
    // With one index query() returns the whole term, not a text as it does with none or two.
    EXPECT_EQ(original.query(1), (Term { QStringLiteral("wood"), QString() }));
}

} // namespace
} // namespace Qvx
