// The dynamic-stroke block on procedural brush sources over real graph packages: the dynamic inputs each graph
// shows, the rows and the cycle range they bring, the seed and stamp-start choices writing only their bits at once
// and outside the undo history, and refreshes that neither emit nor write.

#include "views/src/DynamicStrokeView.h"

#include "AppDocument.h"
#include "TavrelShelf.h"
#include "k7widgets/src/Slider.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewRegistrations.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

namespace ViewsTest {
namespace {

// Describes four graphs in XML, each with one output and the inputs that decide which rows appear:
// a random seed, time with a stamp index and a cycle count limited to 1 to 16, a cycle count
// alone, and an unrelated input. Their order must match the list of names in SetUp, which pairs
// them by position.
std::string strokeGraphs()
{
    const auto graph = [](const char* url, const char* inputs) {
        return std::string("<graph pkgurl=\"pkg://") + url + "\" label=\"" + url
            + "\"><outputs><output uid=\"1\" identifier=\"basecolor\" type=\"5\" format=\"0\" width=\"64\" "
              "height=\"64\"/></outputs><inputs>"
            + inputs + "</inputs></graph>";
    };
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><tvsdescription asmuid="7"><graphs count="4">)")
        + graph("seed", R"(<input type="4" identifier="$randomseed" uid="2"/>)")
        + graph("stamps",
            R"(<input type="0" identifier="$time" uid="2"/><input type="4" identifier="stampIndex" uid="3"/>
               <input type="4" identifier="stampCycleCount" uid="4"><inputgui widget="slider">
               <guislider min="1" max="16"/></inputgui></input>)")
        + graph("cycleonly", R"(<input type="4" identifier="stampCycleCount" uid="2"/>)")
        + graph("plain", R"(<input type="0" identifier="amount" uid="2"/>)") + "</graphs></tvsdescription>";
}

class DynamicStrokeViews : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        // A fatal assertion inside open() would only leave open(), so the macro carries the
        // failure on and ends the set-up too.
        ASSERT_NO_FATAL_FAILURE(shelf.open(strokeGraphs()));
        ASSERT_EQ(shelf.graphs.size(), 4u);
        // The lookup's size before the insertion is the index of the matching graph: 0 for seed, 1
        // for stamps, and so on. This relies on the right side of the assignment being evaluated
        // before the left, as C++17 guarantees.
        for (const char* name : { "seed", "stamps", "cycleonly", "plain" })
            lookup.resources[QStringLiteral("graph://") + QLatin1String(name)] = shelf.graphs[lookup.resources.size()];
        // The lookup is shared by the whole process and points into this fixture, so the previous
        // one is kept and put back in TearDown before the member dies.
        previous = Qvx::resourceLookup();
        Qvx::setResourceLookup(&lookup);
    }
    void TearDown() override
    {
        Qvx::setResourceLookup(previous);
        AppDocument::TearDown();
    }

    // Builds a procedural source for the named graph and appends it to the fill, so each call adds
    // another source and leaves the earlier ones in place. The wire bits are 0 unless given.
    Object source(const char* graph, uint32_t wires = 0)
    {
        Object procedural = doc.context.createObject("DataProcedural");
        procedural.setPrimitive("urlToTvsRes", Primitive(std::string("graph://") + graph));
        Object made = doc.context.createObject("DataSourceProcedural");
        made.setObject("procedural", procedural);
        made.setPrimitive("strokeWires", Primitive(wires));
        fill.appendObject("sources", made);
        return made;
    }
    static uint32_t wires(const Object& source) { return source.getPrimitive("strokeWires").uint32Value(); }

    TavrelShelf shelf;
    UrlLookup lookup;
    const Qvx::IResourceLookup* previous = nullptr;
};

// One view is moved through the four graphs in turn, so each row also checks that nothing remains
// from the graph before it.
TEST_F(DynamicStrokeViews, EachGraphShowsItsDynamicInputsAndTheirRows)
{
    // The factories are installed just long enough to make the view and then reset, so that later
    // tests do not inherit them. The view has no parent and is owned by the pointer.
    Qvx::installPanelFactories();
    std::unique_ptr<Qvx::IDynamicStrokeView> made(Qvx::PanelFactories::instance().makeDynamicStrokeView(nullptr));
    Qvx::PanelFactories::instance().reset();
    auto* view = qobject_cast<Qvx::DynamicStrokeView*>(made.get());
    ASSERT_TRUE(view) << "start-up's block";
    EXPECT_EQ(view->objectName(), QStringLiteral("dynamicStrokeView"));
    EXPECT_FALSE(view->hasDynamicInputs());
    // The view is never shown, so only isHidden can tell a row that was hidden on purpose.
    const auto shown = [&](const char* name) { return !view->findChild<QWidget*>(QLatin1String(name))->isHidden(); };

    struct Row
    {
        const char* graph;
        const char* wires;
        bool seedRow, stampRows, dynamic;
        double min, max;
    };
    // The cycle count brings its rows only together with the other stamp inputs: alone, in
    // "cycleonly", it shows nothing and is not dynamic. Coming after "stamps", that row also
    // proves that the range returns from 1 to 16 to the default 0 to 100.
    for (const Row& row : {
             Row { "seed", "Random Seed", true, false, true, 0, 100 },
             Row { "stamps", "Time, Stamp Index", false, true, true, 1, 16 },
             Row { "cycleonly", "", false, false, false, 0, 100 },
             Row { "plain", "", false, false, false, 0, 100 },
         }) {
        view->setData(source(row.graph));
        EXPECT_EQ(view->activeWires()->text(), QLatin1String(row.wires)) << row.graph;
        EXPECT_EQ(shown("randomSeedWireLabel"), row.seedRow) << row.graph;
        EXPECT_EQ(shown("randomSeedWireCombobox"), row.seedRow) << row.graph;
        EXPECT_EQ(shown("stampStartCombobox"), row.stampRows) << row.graph;
        EXPECT_EQ(shown("stampCycleWire"), row.stampRows) << row.graph;
        EXPECT_EQ(view->hasDynamicInputs(), row.dynamic) << row.graph;
        EXPECT_EQ(view->stampCycleWire()->min(), row.min) << row.graph;
        EXPECT_EQ(view->stampCycleWire()->max(), row.max) << row.graph;
    }
    EXPECT_EQ(undo()->count(), 0);
}

// The seed choice lives in the bits 0xC and the stamp start in 0x20. The start value 0x13 has
// other bits set, which must survive each write.
TEST_F(DynamicStrokeViews, TheChoicesWriteTheirBitsAtOnceOutsideTheUndoHistory)
{
    Qvx::DynamicStrokeView view;
    QSignalSpy wired(&view, &Qvx::IDynamicStrokeView::strokeWireChanged);
    Object stamps = source("stamps", 0x13);
    stamps.setPrimitive("stampCycleCount", Primitive(uint32_t(5)));
    view.setData(stamps);
    EXPECT_EQ(view.stampCycleWire()->value(), 5.);
    EXPECT_EQ(view.randomSeedWire()->currentText(), QStringLiteral("Single")) << "0x13 & 0xC = 0";
    EXPECT_EQ(view.stampStart()->currentText(), QStringLiteral("From Beginning (0)"));
    EXPECT_FALSE(view.isRandomSeedWired());
    EXPECT_EQ(wired.count(), 0) << "a refresh emits nothing";
    EXPECT_EQ(wires(stamps), 0x13u) << "and writes nothing";

    // Setting the index in code is enough to write. The choice adds both seed bits, 0x13 | 0xC =
    // 0x1F, and "Single" clears them again to 0x13.
    view.randomSeedWire()->setCurrentIndex(view.randomSeedWire()->findText(QStringLiteral("Random Per Stroke")));
    EXPECT_EQ(wires(stamps), 0x1Fu);
    EXPECT_EQ(wired.count(), 1);
    EXPECT_TRUE(view.isRandomSeedWired());
    view.randomSeedWire()->setCurrentIndex(view.randomSeedWire()->findText(QStringLiteral("Single")));
    EXPECT_EQ(wires(stamps), 0x13u);
    EXPECT_FALSE(view.isRandomSeedWired());
    view.stampStart()->setCurrentIndex(1);
    // 0x13 | 0x20 = 0x33.
    EXPECT_EQ(wires(stamps), 0x33u) << "the stamp start's bit alone";
    // Two seed choices and one stamp start make three signals.
    EXPECT_EQ(wired.count(), 3);

    view.stampCycleWire()->setValue(9);
    // The slider works in doubles, so the type is checked too: the member must remain an unsigned
    // integer.
    EXPECT_EQ(stamps.getPrimitive("stampCycleCount").type(), Qvx::PaintData::DataType_UInt);
    EXPECT_EQ(stamps.getPrimitive("stampCycleCount").uint32Value(), 9u);
    EXPECT_EQ(wired.count(), 3) << "the cycle count is no wire";
    EXPECT_EQ(undo()->count(), 0) << "nothing in the history";

    // Bit 0x8 without 0x4 matches no item; another class or a null object changes nothing.
    Object odd = source("seed", 0x8);
    view.setData(odd);
    // 0x8 & 0xC = 0x8, which is neither 0 for "Single" nor 0xC for "Random Per Stroke".
    EXPECT_EQ(view.randomSeedWire()->currentIndex(), -1);
    // A procedural is not a source, so the view keeps what it showed for the seed graph and emits
    // nothing.
    view.setData(doc.context.createObject("DataProcedural"));
    EXPECT_EQ(view.activeWires()->text(), QStringLiteral("Random Seed"));
    EXPECT_EQ(wired.count(), 3);
}

} // namespace
} // namespace ViewsTest
