// The stack-actions presenter over a stack of separators and paint actions, the labels of effect rows, and the
// small helpers beside it.

#include "NamedResources.h"
#include "ToolDocument.h"
#include "datautils/src/StackActionsPresenter.h"

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// A plain separator S0, paint actions P1 and P3, a fill F2 and a filter F4, in that order.
struct Stack : ::testing::Test
{
    // The stack hangs in layer 1 as its content actions, and items are appended in order, so the
    // digit in each handle's name is also its index. Besides S0, the fill and the filter act as
    // separators; the two paint actions don't.
    Stack()
    {
        items = doc.make("DataStackActions");
        doc.layer(1).setObject("actions", items);
        s0 = doc.append(items, "items", "DataActionSeparator");
        p1 = doc.append(items, "items", "DataActionPaint");
        f2 = doc.append(items, "items", "DataActionFill");
        p3 = doc.append(items, "items", "DataActionPaint");
        f4 = doc.append(items, "items", "DataActionFilterProcedural");
    }

    ToolDocument doc;
    Object items, s0, p1, f2, p3, f4;
};

} // namespace

TEST_F(Stack, SeparatorsAroundEachItem)
{
    // Both searches leave out the item itself. For P3 at index 3, the forward search meets F4 at 4
    // and the backward search F2 at 2. For F2 the backward search meets only P1 and S0, so the
    // result is null.
    const struct
    {
        const char* name;
        Object item;
        int index;
        Object next, previous;
    } rows[] = {
        { "S0", s0, 0, f2, Object() }, { "P1", p1, 1, f2, Object() }, // S0 is the first separator: never a previous one
        { "F2", f2, 2, f4, Object() }, { "P3", p3, 3, f4, f2 }, { "F4", f4, 4, Object(), f2 },
        { "the stack", items, -1, s0, Object() }, // searched from position 0; nothing lies before it
    };
    for (const auto& row : rows) {
        const StackActionsPresenter presenter(row.item);
        EXPECT_EQ(presenter.stack(), items) << row.name;
        EXPECT_EQ(presenter.indexOf(), row.index) << row.name;
        EXPECT_EQ(presenter.nextSeparator(), row.next) << row.name;
        EXPECT_EQ(presenter.previousSeparator(), row.previous) << row.name;
        EXPECT_EQ(presenter.firstSeparator(), s0) << row.name;
        EXPECT_EQ(presenter.isFirstSeparator(), row.item == s0) << row.name;
        // The first separator is left out of this list as well; it is available through
        // firstSeparator() alone. The list is the same whichever item the presenter was built on.
        EXPECT_EQ(presenter.separators(), (QList<Object> { f2, f4 })) << row.name;
    }
    EXPECT_TRUE(StackActionsPresenter(f2).isSeparatorOrStack());
    EXPECT_TRUE(StackActionsPresenter(items).isSeparatorOrStack());
    EXPECT_FALSE(StackActionsPresenter(p1).isSeparatorOrStack());
    // A layer is neither a stack nor inside one, so there is no stack to find.
    EXPECT_TRUE(StackActionsPresenter(doc.layer(0)).stack().isNull());
}

TEST_F(Stack, WithoutSeparators)
{
    Object plain = doc.make("DataStackActions");
    doc.layer(2).setObject("actions", plain);
    const Object paint = doc.append(plain, "items", "DataActionPaint");
    doc.append(plain, "items", "DataActionEraser");
    // The item and the stack itself are both tried, since a presenter on the stack searches from
    // position 0. With no separator present, isFirstSeparator must be false and not match one null
    // handle with another.
    for (const Object& item : { paint, plain }) {
        const StackActionsPresenter presenter(item);
        EXPECT_TRUE(presenter.separators().isEmpty());
        EXPECT_TRUE(presenter.firstSeparator().isNull());
        EXPECT_FALSE(presenter.isFirstSeparator());
        EXPECT_TRUE(presenter.nextSeparator().isNull());
        EXPECT_TRUE(presenter.previousSeparator().isNull());
    }
}

TEST_F(Stack, LocationsAndHelpers)
{
    Object mask = doc.make("DataStackActions");
    doc.layer(1).setObject("maskActions", mask);
    const Object masked = doc.append(mask, "items", "DataActionFill");
    // The location is a set of flags: 1 for the layer and 2 for its mask, so a fill in the mask
    // gives 3 while P1 in the content gives 1.
    EXPECT_EQ(StackActionsPresenter(masked).editionLocation(), 3);
    EXPECT_TRUE(StackActionsPresenter(mask).isInMask());
    EXPECT_EQ(StackActionsPresenter(p1).editionLocation(), 1);
    EXPECT_FALSE(StackActionsPresenter(p1).isInMask());

    // "selected" is a runtime property that has not been set yet; its absence counts as not
    // selected.
    EXPECT_FALSE(isSelected(p1));
    p1.setProperty("selected", true, false);
    EXPECT_TRUE(isSelected(p1));
    p3.setProperty("selected", QStringLiteral("1"), false); // converted
    EXPECT_TRUE(isSelected(p3));
    EXPECT_TRUE(isSeparator(s0));
    // An anchor counts as a separator too, even when it is not in a stack: the test looks at the
    // object alone.
    EXPECT_TRUE(isSeparator(doc.make("DataActionAnchor")));
    EXPECT_FALSE(isSeparator(p1));
    EXPECT_FALSE(isSeparator(Object()));
    EXPECT_EQ(enclosingLayer(p3), doc.layer(1));
    // The search includes the starting object, so a layer is its own enclosing layer. A detached
    // action, as in the last line, has none and gives null.
    EXPECT_EQ(enclosingLayer(doc.layer(1)), doc.layer(1));
    EXPECT_EQ(enclosingMaterial(p3), doc.material);
    EXPECT_TRUE(enclosingSelectionNode(p3).isNull());
    EXPECT_TRUE(enclosingLayer(doc.make("DataActionPaint")).isNull());
}

TEST_F(Stack, RowLabels)
{
    NamedResources resources;
    resources.add(QStringLiteral("materials/rust.tvs"), QStringLiteral("Rust"));
    resources.add(QStringLiteral("filters/blur.tvs"), QStringLiteral("Blur"));
    // This has to be set before any label is asked for, because material names are looked up
    // through it.
    doc.context.setUserData(resources.shelf); // relative URLs resolve against the document's context

    Object named = doc.newFill();
    // This fill has both a label of its own and a named material; the expected "My fill" shows
    // that the label wins.
    named.setPrimitive("label", Primitive(std::string("My fill")));
    named.appendObject("sources", doc.procedural(0x1, 0, 0, {}, "/materials/rust.tvs"));
    Object materialFill = doc.newFill();
    materialFill.appendObject("sources", doc.procedural(0x1, 0, 0, {}, "/materials/rust.tvs"));
    Object channelFill = doc.newFill();
    // The same material as the fill above, but the fill now has channels of its own, and the
    // material's name is no longer used.
    channelFill.setPrimitive("channelTypes", Primitive(uint32_t(0x1)));
    channelFill.appendObject("sources", doc.procedural(0x1, 0, 0, {}, "/materials/rust.tvs"));
    Object bitmapFill = doc.newFill();
    bitmapFill.appendObject("sources", doc.bitmap(0x1, "/img.png"));
    Object unknownMaterial = doc.newFill();
    // No resource is registered under this URL, so the label falls back to its last path segment,
    // "steel.tvs".
    unknownMaterial.appendObject("sources", doc.procedural(0x1, 0, 0, {}, "/materials/none/steel.tvs"));
    Object invalidUrl = doc.newFill();
    invalidUrl.appendObject("sources", doc.procedural(0x1, 0, 0, {}, ""));
    // Tag 4 makes a fill a generator. Without a source it is labelled as empty, where a plain fill
    // just reads "Fill".
    Object generator = doc.newFill(4);
    Object namedGenerator = doc.newFill(4);
    namedGenerator.appendObject("sources", doc.procedural(0x1, 0, 0, {}, "/materials/rust.tvs"));
    Object filter = doc.make("DataActionFilterProcedural");
    Object blur = doc.make("DataProcedural");
    blur.setPrimitive("urlToTvsRes", Primitive(std::string("resource://shelf/filters/blur.tvs")));
    filter.setObject("procedural", blur);
    Object levels = doc.make("DataActionFilterLevels");
    levels.setPrimitive("channelTypes", Primitive(uint32_t(0x1)));
    Object userLevels = doc.make("DataActionFilterLevels");
    userLevels.setPrimitive("channelTypes", Primitive(uint32_t(0x2)));
    Object channel = doc.append(doc.stack, "channels", "DataChannel");
    channel.setPrimitive("type", Primitive(PaintData::EnumBase(0x2)));
    // A user name that contains %1 must appear unchanged. Building the label with a later arg()
    // call on the joined text would replace it.
    channel.setPrimitive("userName", Primitive(std::string("Bumps %1")));

    const struct
    {
        const char* name;
        Object action;
        QString label;
    } rows[] = {
        { "named fill", named, "My fill" },
        { "material fill", materialFill, "Rust" },
        { "fill of a channel", channelFill, "Fill" },
        { "bitmap fill", bitmapFill, "Fill" },
        { "unknown material", unknownMaterial, "steel.tvs" },
        { "no url", invalidUrl, "Fill" },
        { "empty generator", generator, "Generator (empty)" },
        { "generator", namedGenerator, "Rust" },
        { "empty filter", doc.make("DataActionFilterProcedural"), "Filter (empty)" },
        { "filter", filter, "Blur" },
        { "levels", levels, "Levels - Base Color" },
        { "levels of a user-named channel", userLevels, "Levels - Bumps %1" },
        { "levels of no channel", doc.make("DataActionFilterLevels"), "Levels" },
        { "group", doc.make("DataActionGroup"), "Paint" },
        { "anchor", doc.make("DataActionAnchor"), "Anchor point" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(StackActionsPresenter::itemLabel(row.action, doc.stack), row.label) << row.name;
    // With the stack passed in, type 0x2 finds the channel added above and shows its user name.
    EXPECT_EQ(StackActionsPresenter::itemLabel(userLevels), "Levels - Height"); // no stack: the type's label

    // A fill without sources and a null handle both give an empty name and don't throw, so a
    // caller can test the name alone.
    EXPECT_EQ(StackActionsPresenter::materialName(doc.newFill()), QString());
    EXPECT_EQ(StackActionsPresenter::proceduralName(Object()), QString());
    // A paint action has no "label": the failure reaches the caller.
    EXPECT_THROW(StackActionsPresenter::itemLabel(doc.make("DataActionPaint")), DataException);
}
