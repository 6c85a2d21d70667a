// The list view against a bare scroll area holding the same delegate widgets, timed in the same iteration.
// A list of <rows> rows: 100 top-level folders, the rest spread evenly below them.
//
//   BM_SetModel/10000      setModel over adding the delegate widgets to a bare QScrollArea layout
//                                                                              aim: ratio <= 2
//   BM_ScrollPage/10000    one page down with its paint, over the same in the bare area   aim: ratio <= 1.3
//
// Both also time the floor: a plain Qt loop that builds in a QScrollArea the widgets, layouts, object names
// and style properties the list view builds for each row (no model, no selection), and scrolls it the same
// way. floor_ratio is the list view over it, bare_over_floor the bare area over it: an aim below
// bare_over_floor asks for less than Qt itself costs for that row structure.
//   BM_ClickSelection      a click that moves the selection at 10,000 rows over the same at 1,000
//                                                                              aim: ratio <= 1.2
//   BM_SelectAll/10000     Ctrl+A's action over every row                   aim: us_per_row <= 10
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Folders at the top level, leaves below them; the model is its own delegate, as the application's are.
class FolderModel : public ListViewModel, public ListViewItemDelegate
{
public:
    explicit FolderModel(int rows)
        : folders_(100)
        , perFolder_((rows - 100) / 100)
    {
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (column != 0)
            return QModelIndex();
        // Internal id: 0 for folders, folder + 1 for leaves.
        return createIndex(row, 0, parent.isValid() ? static_cast<quintptr>(parent.row() + 1) : 0);
    }
    QModelIndex parent(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.internalId() == 0)
            return QModelIndex();
        return createIndex(static_cast<int>(index.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return folders_;
        return parent.internalId() == 0 ? perFolder_ : 0;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == CollapseStateRole)
            return index.internalId() == 0 ? Expanded : NotCollapsible;
        if (role == DefaultColorRole)
            return 1 + index.row() % 7;
        return QVariant();
    }
    QWidget* createWidget(const QModelIndex& index) override
    {
        auto* label = new QLabel(QStringLiteral("Layer %1").arg(index.row()));
        label->setFixedHeight(24);
        return label;
    }
    void initWidget(QWidget*, const QModelIndex&) override { }
    void beginEnabledToggle(const QModelIndex&) override { }
    void applyEnabledToggle(const QModelIndex&) override { }
    void endEnabledToggle() override { }
    int count() const { return folders_ * (perFolder_ + 1); }

private:
    int folders_;
    int perFolder_;
};

// The same delegate widgets in a plain scroll area.
std::unique_ptr<QScrollArea> bareArea(FolderModel& model)
{
    auto area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int f = 0; f < model.rowCount(QModelIndex()); ++f) {
        const QModelIndex folder = model.index(f, 0, QModelIndex());
        layout->addWidget(model.createWidget(folder));
        for (int r = 0; r < model.rowCount(folder); ++r)
            layout->addWidget(model.createWidget(model.index(r, 0, folder)));
    }
    area->setWidget(content);
    return area;
}

QBoxLayout* bare(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QFrame* namedFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

void styleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// One row as the list view builds it: the wrapped widget beside its zones and buttons, over the container
// of its children. Returns the children's layout.
QVBoxLayout* floorRow(QBoxLayout* into, QWidget* wrapped, int depth, bool collapsible, int color)
{
    auto* row = new QFrame();
    auto* selectionZone = namedFrame("wrappedWidget_selectionZone", nullptr);
    selectionZone->setAcceptDrops(true);
    auto* childrenContainer = new QWidget(row);
    auto* childrenLayout = new QVBoxLayout(childrenContainer);
    bare(childrenLayout);
    auto* rowLayout = bare(new QVBoxLayout(row));
    rowLayout->addWidget(selectionZone);
    rowLayout->addWidget(childrenContainer);
    QFrame* wrappedZone = namedFrame("wrappedWidget_wrappedZone", selectionZone);
    wrappedZone->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* zoneLayout = bare(new QHBoxLayout(selectionZone));
    zoneLayout->addWidget(wrappedZone);
    zoneLayout->addWidget(wrapped);
    QFrame* enabledZone = namedFrame("wrappedWidget_enabledZone", wrappedZone);
    enabledZone->setAttribute(Qt::WA_Hover);
    auto* enabledButton = new QToolButton(enabledZone);
    enabledButton->setObjectName(QStringLiteral("wrappedWidget_enabledButton"));
    enabledButton->setCheckable(true);
    enabledButton->setChecked(true);
    auto* enabledLayout = bare(new QVBoxLayout(enabledZone));
    enabledLayout->addWidget(enabledButton);
    enabledLayout->addStretch(1);
    QFrame* indentZone = namedFrame("wrappedWidget_indentZone", wrappedZone);
    indentZone->hide();
    auto* collapseButton = new QToolButton(wrappedZone);
    collapseButton->setObjectName(QStringLiteral("wrappedWidget_collapsableButton"));
    collapseButton->setCheckable(true);
    collapseButton->setChecked(true);
    collapseButton->hide();
    auto* wrappedLayout = bare(new QHBoxLayout(wrappedZone));
    wrappedLayout->addWidget(enabledZone);
    wrappedLayout->addWidget(indentZone);
    auto* collapseLayout = bare(new QVBoxLayout());
    collapseLayout->addWidget(collapseButton);
    collapseLayout->addStretch(1);
    wrappedLayout->addLayout(collapseLayout);

    into->addWidget(row, 0);
    indentZone->setVisible(depth > 0);
    if (depth > 0)
        indentZone->setFixedWidth(depth * 20);
    styleProperty(enabledButton, "parentDisabled", false);
    row->show();
    styleProperty(enabledZone, "defaultColor", color);
    collapseButton->setVisible(collapsible);
    return childrenLayout;
}

// The list view's scroll area and row structure, built by plain Qt for the same rows.
std::unique_ptr<QScrollArea> floorArea(FolderModel& model)
{
    auto area = std::make_unique<QScrollArea>();
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    QFrame* root = namedFrame("listView_rootWidget", nullptr);
    auto* rootLayout = bare(new QVBoxLayout(root));
    QFrame* content = namedFrame("listView_contentWidget", root);
    content->resize(0, 0);
    auto* contentLayout = bare(new QVBoxLayout(content));
    rootLayout->addWidget(content, 0);
    auto* bottomDropZone = new QFrame(root);
    bottomDropZone->setAcceptDrops(true);
    bottomDropZone->setMinimumHeight(10);
    rootLayout->addWidget(bottomDropZone, 1);
    auto* filler = new QWidget(root);
    filler->hide();
    rootLayout->addWidget(filler, 1);
    area->setWidget(root);
    // In the list view's order: the top level first, then each folder's rows, the last folder first.
    std::vector<QVBoxLayout*> children;
    for (int f = 0; f < model.rowCount(QModelIndex()); ++f)
        children.push_back(
            floorRow(contentLayout, model.createWidget(model.index(f, 0, QModelIndex())), 0, true, 1 + f % 7));
    for (int f = model.rowCount(QModelIndex()) - 1; f >= 0; --f) {
        const QModelIndex folder = model.index(f, 0, QModelIndex());
        for (int r = 0; r < model.rowCount(folder); ++r)
            floorRow(children[f], model.createWidget(model.index(r, 0, folder)), 1, false, 1 + r % 7);
    }
    return area;
}

std::unique_ptr<ListView> listView(FolderModel& model)
{
    auto view = std::make_unique<ListView>();
    view->setItemDelegate(&model);
    view->setModel(&model);
    return view;
}

void BM_SetModel(benchmark::State& state)
{
    FolderModel model(static_cast<int>(state.range(0)));
    double listTime = 0;
    double bareTime = 0;
    double floorTime = 0;
    for (auto _ : state) {
        auto view = std::make_unique<ListView>();
        view->setItemDelegate(&model);
        auto start = Clock::now();
        view->setModel(&model);
        listTime += seconds(start);
        start = Clock::now();
        auto area = bareArea(model);
        bareTime += seconds(start);
        start = Clock::now();
        auto floor = floorArea(model);
        floorTime += seconds(start);
    }
    state.counters["ratio"] = listTime / bareTime;
    state.counters["floor_ratio"] = listTime / floorTime;
    state.counters["bare_over_floor"] = bareTime / floorTime;
    state.counters["list_ms"] = 1e3 * listTime / state.iterations();
    state.counters["bare_ms"] = 1e3 * bareTime / state.iterations();
    state.counters["floor_ms"] = 1e3 * floorTime / state.iterations();
}

// Scrolls a shown area page by page, painting each page at once; seconds per page.
double scrollPages(QAbstractScrollArea* area, int pages)
{
    area->resize(300, 600);
    area->show();
    QApplication::processEvents();
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(0);
    area->viewport()->repaint();
    const auto start = Clock::now();
    for (int i = 0; i < pages; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area->viewport()->repaint();
    }
    const double elapsed = seconds(start);
    area->hide();
    return elapsed / pages;
}

void BM_ScrollPage(benchmark::State& state)
{
    FolderModel model(static_cast<int>(state.range(0)));
    auto view = listView(model);
    auto area = bareArea(model);
    auto floor = floorArea(model);
    double listTime = 0;
    double bareTime = 0;
    double floorTime = 0;
    for (auto _ : state) {
        listTime += scrollPages(view.get(), 20);
        bareTime += scrollPages(area.get(), 20);
        floorTime += scrollPages(floor.get(), 20);
    }
    state.counters["ratio"] = listTime / bareTime;
    state.counters["floor_ratio"] = listTime / floorTime;
    state.counters["bare_over_floor"] = bareTime / floorTime;
    state.counters["list_us"] = 1e6 * listTime / state.iterations();
    state.counters["bare_us"] = 1e6 * bareTime / state.iterations();
    state.counters["floor_us"] = 1e6 * floorTime / state.iterations();
}

void click(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Seconds per click that moves the selection between two rows in the middle of the list.
double clicks(int rows, int count)
{
    FolderModel model(rows);
    auto view = listView(model);
    const QModelIndex folder = model.index(50, 0, QModelIndex());
    QWidget* a = view->widget(model.index(3, 0, folder));
    QWidget* b = view->widget(model.index(4, 0, folder));
    click(a);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        click(i % 2 ? a : b);
    return seconds(start) / count;
}

void BM_ClickSelection(benchmark::State& state)
{
    double large = 0;
    double small = 0;
    for (auto _ : state) {
        large += clicks(10000, 2000);
        small += clicks(1000, 2000);
    }
    state.counters["ratio"] = large / small;
    state.counters["us_10000"] = 1e6 * large / state.iterations();
    state.counters["us_1000"] = 1e6 * small / state.iterations();
}

void BM_SelectAll(benchmark::State& state)
{
    FolderModel model(static_cast<int>(state.range(0)));
    auto view = listView(model);
    QAction* selectAll = view->actions().front();
    double elapsed = 0;
    for (auto _ : state) {
        view->setSelection(std::vector<QWidget*> { view->widget(model.index(0, 0, QModelIndex())) });
        const auto start = Clock::now();
        selectAll->trigger();
        elapsed += seconds(start);
        benchmark::DoNotOptimize(view->selection().size());
    }
    state.counters["us_per_row"] = 1e6 * elapsed / state.iterations() / model.count();
}

BENCHMARK(BM_SetModel)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickSelection)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
