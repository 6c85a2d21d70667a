// The generic tree editor over a wide object: 99 float members and an object array of 10,000 elements.
//
//   BM_SetData          setData of such an object (the tree rebuilt for it)              aim: <= 5 ms
//   BM_ExpandArray      expanding the array's row in a shown tree, with the layout and paint it causes, over
//                       the same for a bare QStandardItemModel of 10,000 rows in the same QTreeView type,
//                       timed in the same iteration                                     aim: ratio <= 2
//   BM_AppendElement    appending one element to the expanded array through a DataModifier, until the
//                       tree has laid out and painted the new row, over one bare appendRow on the expanded
//                       QStandardItemModel (a beginInsertRows/endInsertRows pair) in the same way
//                                                                                       aim: ratio <= 3
//   BM_RepaintValueCells one repaint of a tree showing 40 Matrix4 and 40 Float3 cells (a struct array of 40
//                       elements, expanded) into an image, over rendering 80 ready-made widgets of those
//                       kinds (MatrixFloatWidget, ColorButton) at the same places into an image of the same
//                       size, timed in the same iteration                               aim: ratio <= 1.5
//                       (plain_tree_ms: the same tree with Qt's own delegate, the cost of the rows and the
//                       names alone, which the aim's bound leaves out)
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DataValueMetaTypes.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DefaultDataView.h"
#include "dataviews/src/DefaultDataViewDelegate.h"
#include "dataviews/src/ExplorerModel.h"
#include "k7widgets/src/ColorButton.h"
#include "widgets/src/MatrixWidgets.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace BenchData {

using namespace Qvx::PaintData;

// Times the tree editor on objects built for the purpose, mostly next to a plain Qt counterpart
// that does comparable work in the same iteration. The data classes come first, then helpers that
// build the wide object, find its array row, build the bare model and force pending layout and
// paint to happen. The benchmarks add up their own clock spans and publish them as counters, so
// preparation inside the loop stays out of those figures though the library's own time includes
// it. The aims are therefore to be read from the counters. main has to create the QApplication
// before any benchmark makes a widget.
class BvElement : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BvElement)
    int32_t count;
    ByteArray name;
};

// Derives from DataContentBase, unlike the other classes here: its instances are made with
// createStruct and held by value in a DataArray, not through pointers.
class BvCell : public DataContentBase
{
public:
    QVX_DATA_CLASS(BvCell)
    Matrix4 matrix;
    Float3 colour;
};

// Its one member is the array, which is why the repaint benchmark can take row 0 of the model as
// the array's row.
class BvCells : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BvCells)
    DataArray<BvCell> cells;
};

// The 99 floats make a long run of plain rows ahead of the array, which the editor has to build on
// each setData.
class BvWide : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BvWide)
    float f00;
    float f01;
    float f02;
    float f03;
    float f04;
    float f05;
    float f06;
    float f07;
    float f08;
    float f09;
    float f10;
    float f11;
    float f12;
    float f13;
    float f14;
    float f15;
    float f16;
    float f17;
    float f18;
    float f19;
    float f20;
    float f21;
    float f22;
    float f23;
    float f24;
    float f25;
    float f26;
    float f27;
    float f28;
    float f29;
    float f30;
    float f31;
    float f32;
    float f33;
    float f34;
    float f35;
    float f36;
    float f37;
    float f38;
    float f39;
    float f40;
    float f41;
    float f42;
    float f43;
    float f44;
    float f45;
    float f46;
    float f47;
    float f48;
    float f49;
    float f50;
    float f51;
    float f52;
    float f53;
    float f54;
    float f55;
    float f56;
    float f57;
    float f58;
    float f59;
    float f60;
    float f61;
    float f62;
    float f63;
    float f64;
    float f65;
    float f66;
    float f67;
    float f68;
    float f69;
    float f70;
    float f71;
    float f72;
    float f73;
    float f74;
    float f75;
    float f76;
    float f77;
    float f78;
    float f79;
    float f80;
    float f81;
    float f82;
    float f83;
    float f84;
    float f85;
    float f86;
    float f87;
    float f88;
    float f89;
    float f90;
    float f91;
    float f92;
    float f93;
    float f94;
    float f95;
    float f96;
    float f97;
    float f98;
    DataPointerArray<BvElement> elements;
};

// The descriptors name the members that the data framework knows. A member added to a class above
// has to be listed here too before it can be reached by name, as setPrimitive("count") does.
QVX_DATA_DESCRIPTOR(BvElement, DataObjectBase, QVX_DATA_FIELD(count) QVX_DATA_FIELD(name))
QVX_DATA_DESCRIPTOR(BvCell, DataContentBase, QVX_DATA_FIELD(matrix) QVX_DATA_FIELD(colour))
QVX_DATA_DESCRIPTOR(BvCells, DataObjectBase, QVX_DATA_FIELD(cells))
QVX_DATA_DESCRIPTOR(BvWide, DataObjectBase,
    QVX_DATA_FIELD(f00) QVX_DATA_FIELD(f01) QVX_DATA_FIELD(f02) QVX_DATA_FIELD(f03) QVX_DATA_FIELD(f04) QVX_DATA_FIELD(
        f05) QVX_DATA_FIELD(f06) QVX_DATA_FIELD(f07) QVX_DATA_FIELD(f08) QVX_DATA_FIELD(f09) QVX_DATA_FIELD(f10)
        QVX_DATA_FIELD(f11) QVX_DATA_FIELD(f12) QVX_DATA_FIELD(f13) QVX_DATA_FIELD(f14) QVX_DATA_FIELD(
            f15) QVX_DATA_FIELD(f16) QVX_DATA_FIELD(f17) QVX_DATA_FIELD(f18) QVX_DATA_FIELD(f19) QVX_DATA_FIELD(f20)
            QVX_DATA_FIELD(f21) QVX_DATA_FIELD(f22) QVX_DATA_FIELD(f23) QVX_DATA_FIELD(f24) QVX_DATA_FIELD(
                f25) QVX_DATA_FIELD(f26) QVX_DATA_FIELD(f27) QVX_DATA_FIELD(f28) QVX_DATA_FIELD(f29) QVX_DATA_FIELD(f30)
                QVX_DATA_FIELD(f31) QVX_DATA_FIELD(f32) QVX_DATA_FIELD(f33) QVX_DATA_FIELD(f34) QVX_DATA_FIELD(f35)
                    QVX_DATA_FIELD(f36) QVX_DATA_FIELD(f37) QVX_DATA_FIELD(f38) QVX_DATA_FIELD(f39) QVX_DATA_FIELD(f40)
                        QVX_DATA_FIELD(f41) QVX_DATA_FIELD(f42) QVX_DATA_FIELD(f43) QVX_DATA_FIELD(f44) QVX_DATA_FIELD(
                            f45) QVX_DATA_FIELD(f46) QVX_DATA_FIELD(f47) QVX_DATA_FIELD(f48) QVX_DATA_FIELD(f49)
                            QVX_DATA_FIELD(f50) QVX_DATA_FIELD(f51) QVX_DATA_FIELD(f52) QVX_DATA_FIELD(f53)
                                QVX_DATA_FIELD(f54) QVX_DATA_FIELD(f55) QVX_DATA_FIELD(f56) QVX_DATA_FIELD(f57)
                                    QVX_DATA_FIELD(f58) QVX_DATA_FIELD(f59) QVX_DATA_FIELD(f60) QVX_DATA_FIELD(f61)
                                        QVX_DATA_FIELD(f62) QVX_DATA_FIELD(f63) QVX_DATA_FIELD(f64) QVX_DATA_FIELD(f65)
                                            QVX_DATA_FIELD(f66) QVX_DATA_FIELD(f67) QVX_DATA_FIELD(f68) QVX_DATA_FIELD(
                                                f69) QVX_DATA_FIELD(f70) QVX_DATA_FIELD(f71) QVX_DATA_FIELD(f72)
                                                QVX_DATA_FIELD(f73) QVX_DATA_FIELD(f74) QVX_DATA_FIELD(f75)
                                                    QVX_DATA_FIELD(f76) QVX_DATA_FIELD(f77) QVX_DATA_FIELD(
                                                        f78) QVX_DATA_FIELD(f79) QVX_DATA_FIELD(f80) QVX_DATA_FIELD(f81)
                                                        QVX_DATA_FIELD(f82) QVX_DATA_FIELD(f83) QVX_DATA_FIELD(f84)
                                                            QVX_DATA_FIELD(f85) QVX_DATA_FIELD(f86) QVX_DATA_FIELD(f87)
                                                                QVX_DATA_FIELD(f88) QVX_DATA_FIELD(f89) QVX_DATA_FIELD(
                                                                    f90) QVX_DATA_FIELD(f91) QVX_DATA_FIELD(f92)
                                                                    QVX_DATA_FIELD(f93) QVX_DATA_FIELD(f94)
                                                                        QVX_DATA_FIELD(f95) QVX_DATA_FIELD(f96)
                                                                            QVX_DATA_FIELD(f97) QVX_DATA_FIELD(f98)
                                                                                QVX_DATA_FIELD(elements))

} // namespace BenchData

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;
// Used for both the data object and the bare model, so the two trees start with equally many rows.
constexpr int kElements = 10000;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Registers the classes before creating objects by name. The object is not made the context's
// root; the caller's handle is what refers to it. The float members and the elements' names are
// left as created.
Object makeWide(DataContext& context)
{
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    DataTypeRegistry::registerClass<BenchData::BvElement>();
    DataTypeRegistry::registerClass<BenchData::BvWide>();
    Object wide = context.createObject("BvWide");
    for (int i = 0; i < kElements; ++i) {
        Object element = context.createObject("BvElement");
        // Each element carries its own index, so element 42 has a count of 42.
        element.setPrimitive("count", Primitive(int32_t(i)));
        wide.appendObject("elements", element);
    }
    return wide;
}

// The row of the "elements" member: after the 99 floats, by name order.
QModelIndex arrayRow(ExplorerModel& model)
{
    // Searches the top-level rows by their displayed text, so it does not depend on how many rows
    // come before the array.
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex index = model.index(r, 0);
        if (index.data().toString() == QLatin1String("elements"))
            return index;
    }
    // An invalid index means that no top-level row shows that name.
    return QModelIndex();
}

// 10,000 rows of two columns under one parent row, each with three children as the elements have.
std::unique_ptr<QStandardItemModel> bareModel()
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setColumnCount(2);
    auto* parent = new QStandardItem(QStringLiteral("elements"));
    // Each pass makes eight items, two for the row and two for each of its three children: 80,000
    // in all, besides the parent's pair.
    for (int i = 0; i < kElements; ++i) {
        auto* row = new QStandardItem(QStringLiteral("[ %1 ]").arg(i));
        for (int c = 0; c < 3; ++c)
            row->appendRow({ new QStandardItem(QStringLiteral("count")), new QStandardItem(QString::number(i)) });
        parent->appendRow({ row, new QStandardItem() });
    }
    // The parent joins the model only once it is full, so the 10,000 rows are added without any
    // model signals. From here on the model owns all the items.
    model->appendRow({ parent, new QStandardItem() });
    return model;
}

// Brings a tree fully up to date, so that a clock read afterwards includes the layout and paint
// that a change has caused. It is also called before a clock starts, to keep earlier pending work
// out of the span.
void settle(QTreeView& tree)
{
    QApplication::processEvents();
    // repaint paints at once, whereas update would only schedule a paint that could fall outside
    // the measured span.
    tree.viewport()->repaint();
}

void BM_SetData(benchmark::State& state)
{
    DataContext context;
    const Object first = makeWide(context);
    // A second object of the same shape, so that each setData hands over a different object from
    // the one on show. The iterations alternate, beginning with this one.
    const Object second = makeWide(context);
    DefaultDataView view;
    view.resize(600, 800);
    view.show();
    // The first show of the window is dealt with here, before any timing.
    QApplication::processEvents();
    bool flip = false;
    double elapsed = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        view.setData(flip ? first : second);
        // Only this call is inside the span; the events it leaves behind are processed after the
        // clock has been read.
        elapsed += seconds(start);
        flip = !flip;
        QApplication::processEvents();
    }
    // The mean in milliseconds: 0.08 s over 20 iterations gives 4.
    state.counters["set_ms"] = 1e3 * elapsed / state.iterations();
}

void BM_ExpandArray(benchmark::State& state)
{
    DataContext context;
    const Object wide = makeWide(context);
    DefaultDataView view;
    view.resize(600, 800);
    view.show();
    view.setData(wide);
    QTreeView bare;
    bare.resize(600, 800);
    bare.show();
    QApplication::processEvents();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        view.reloadData(); // a new tree whose rows are all still to be made
        settle(*view.tree());
        // Looked up again in every iteration, because an index from before reloadData does not
        // belong to the new tree.
        const QModelIndex array = arrayRow(*view.model());
        // The array comes after 99 other rows. With its row at the top, the rows that expanding
        // reveals fall inside the viewport and are painted.
        view.tree()->scrollTo(array, QAbstractItemView::PositionAtTop);
        // Finishes the scrolling before the clock starts, so that only the expansion is measured.
        settle(*view.tree());
        Clock::time_point start = Clock::now();
        view.tree()->expand(array);
        settle(*view.tree());
        ours += seconds(start);

        // A new model each time, built outside the span, so the bare tree also starts collapsed
        // with nothing laid out.
        std::unique_ptr<QStandardItemModel> model = bareModel();
        bare.setModel(model.get());
        settle(bare);
        start = Clock::now();
        bare.expand(model->index(0, 0));
        settle(bare);
        theirs += seconds(start);
        // Detached before the model is destroyed at the end of the iteration.
        bare.setModel(nullptr);
    }
    // The ratio uses the sums: 0.09 s against 0.06 s over three iterations gives 1.5, with means
    // of 30 ms and 20 ms.
    state.counters["ratio"] = ours / theirs;
    state.counters["tree_ms"] = 1e3 * ours / state.iterations();
    state.counters["bare_ms"] = 1e3 * theirs / state.iterations();
}

void BM_AppendElement(benchmark::State& state)
{
    DataContext context;
    const Object wide = makeWide(context);
    DefaultDataView view;
    view.resize(600, 800);
    view.show();
    view.setData(wide);
    // Taken and expanded once; the array then stays expanded for the whole run, unlike in the
    // expansion benchmark.
    const QModelIndex array = arrayRow(*view.model());
    view.tree()->expand(array);
    settle(*view.tree());
    DataModifier modifier; // no undo stack: applied at once

    // Declared before the bare view, so the view is destroyed first and does not outlive its
    // model.
    std::unique_ptr<QStandardItemModel> model = bareModel();
    QTreeView bare;
    bare.resize(600, 800);
    bare.show();
    bare.setModel(model.get());
    bare.expand(model->index(0, 0));
    settle(bare);
    // Owned by the model and never removed from it, so the pointer holds for the whole loop.
    QStandardItem* bareParent = model->item(0, 0);

    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        // Created before the clock starts, as are the two bare items below: both spans cover the
        // insertion and its display, not the making of the data.
        Object element = context.createObject("BvElement");
        Clock::time_point start = Clock::now();
        // Index -1 appends at the end. Both arrays grow by one row per iteration, so after 20
        // iterations each holds 10,020.
        modifier.addObject(wide, QStringLiteral("elements"), -1, element);
        settle(*view.tree());
        ours += seconds(start);

        auto* row = new QStandardItem(QStringLiteral("[ new ]"));
        auto* value = new QStandardItem();
        start = Clock::now();
        // The parent takes ownership of both items.
        bareParent->appendRow({ row, value });
        settle(bare);
        theirs += seconds(start);
    }
    state.counters["ratio"] = ours / theirs;
    state.counters["tree_ms"] = 1e3 * ours / state.iterations();
    state.counters["bare_ms"] = 1e3 * theirs / state.iterations();
}

void BM_RepaintValueCells(benchmark::State& state)
{
    constexpr int kCells = 40;
    DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
    DataTypeRegistry::registerClass<BenchData::BvCell>();
    DataTypeRegistry::registerClass<BenchData::BvCells>();
    DataContext context;
    Object cells = context.createObject("BvCells");
    for (int i = 0; i < kCells; ++i) {
        Struct cell = context.createStruct("BvCell");
        // The identity scaled by the index, so cell 3 has 3 along its diagonal. The Matrix4
        // conversion turns Eigen's unevaluated product into a real matrix before the Primitive is
        // built from it.
        cell.setPrimitive("matrix", Primitive(PaintData::Matrix4(PaintData::Matrix4::Identity() * float(i))));
        // Only the last component varies: cell 20 gets 0.5. The division is done in float because
        // i is converted first.
        cell.setPrimitive("colour", Primitive(PaintData::Float3(0.1f, 0.5f, float(i) / kCells)));
        cells.appendStruct("cells", cell);
    }
    DefaultDataView view;
    view.setData(cells);
    QTreeView* tree = view.tree();
    tree->expandAll();
    // Tall enough to show every row.
    view.resize(600, 8000);
    view.show();
    // The layout has to be settled here, as the image size and the cell rectangles below are read
    // from it.
    QApplication::processEvents();
    QImage image(tree->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    // The same cells as ready-made widgets at the rectangles the tree gives them.
    std::vector<std::unique_ptr<QWidget>> widgets;
    // Parallel to widgets: places[i] is the rectangle of widgets[i], and every branch below pushes
    // to both.
    std::vector<QRect> places;
    // The array's row, with the elements as its children and each element's members below them.
    // Names are in column 0 and values in column 1.
    const QModelIndex array = view.model()->index(0, 0);
    for (int i = 0; i < kCells; ++i) {
        const QModelIndex element = view.model()->index(i, 0, array);
        for (int r = 0; r < view.model()->rowCount(element); ++r) {
            const QModelIndex value = view.model()->index(r, 1, element);
            const QVariant data = value.data();
            // The type of the value picks the widget. BvCell has only a matrix and a colour, so
            // whatever is not a Matrix4 is read as a Float3.
            if (data.userType() == qMetaTypeId<PaintData::Matrix4>()) {
                widgets.push_back(
                    std::make_unique<MatrixFloatWidget>(Eigen::MatrixXf(data.value<PaintData::Matrix4>())));
                places.push_back(tree->visualRect(value));
            } else {
                auto button = std::make_unique<ColorButton>();
                button->setValue(data.value<PaintData::Float3>());
                widgets.push_back(std::move(button));
                QRect place = tree->visualRect(value);
                // Narrowed before it is stored, so the button's geometry set below uses this width
                // and not that of the whole column.
                place.setWidth(50);
                places.push_back(place);
            }
            widgets.back()->setGeometry(places.back());
        }
    }
    // A separate image of the same size and format, so both sides paint into the same kind of
    // target.
    QImage bound(image.size(), QImage::Format_ARGB32_Premultiplied);
    // The floor: the same tree with Qt's own delegate, which paints the values as nothing but text.
    QStyledItemDelegate plain;
    double ours = 0;
    double theirs = 0;
    double floor = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        tree->viewport()->render(&image);
        ours += seconds(start);

        // The view does not take ownership of a delegate, so a local one will do. Swapping happens
        // outside the spans, and the editor's own delegate is put back before the next iteration
        // measures it.
        tree->setItemDelegate(&plain);
        start = Clock::now();
        tree->viewport()->render(&image);
        floor += seconds(start);
        tree->setItemDelegate(view.delegate());

        start = Clock::now();
        {
            // The inner block ends the painter before the clock is read, so setting it up and
            // finishing it both count.
            QPainter painter(&bound);
            // The widgets are never shown; render draws each one through the shared painter at the
            // place its cell has in the tree.
            for (size_t i = 0; i < widgets.size(); ++i)
                widgets[i]->render(
                    &painter, places[i].topLeft(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        theirs += seconds(start);
    }
    // The plain tree's time is not subtracted here. With 6 ms for the tree, 5 ms for the widgets
    // and 2 ms for the plain tree, the ratio is 1.2, although the value cells account for about 4
    // ms.
    state.counters["ratio"] = ours / theirs;
    state.counters["tree_ms"] = 1e3 * ours / state.iterations();
    state.counters["widgets_ms"] = 1e3 * theirs / state.iterations();
    state.counters["plain_tree_ms"] = 1e3 * floor / state.iterations();
    // With 40 elements of two values each this should read 80; another number means that the
    // model's rows were not found as expected.
    state.counters["cells"] = double(widgets.size());
}

} // namespace

// Fixed counts replace the library's own choice, which goes by its measured time and so would
// count the untimed preparation too.
BENCHMARK(BM_SetData)->Iterations(20)->Unit(benchmark::kMillisecond);
// Only three iterations, as each one reloads the editor's tree and builds a whole bare model
// besides the two expansions.
BENCHMARK(BM_ExpandArray)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendElement)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintValueCells)->Iterations(20)->Unit(benchmark::kMillisecond);

// Written out instead of BENCHMARK_MAIN, because the application object has to exist before the
// benchmarks run and outlive their widgets.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
