// The tweaks panel over 300 tweaks of mixed kinds: a rebuild (every row, group, editor and binding made again),
// against the floor of creating the same 300 editors into a bare QGridLayout in the same run; and 100 descriptor
// updates that change only options, which must create no widget. Each iteration ends by delivering the events it
// posted, as the event loop would: otherwise every deletion scans a queue that only grows. Run under xvfb-run.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/ITweaksDelegate.h"
#include "paintdata/src/DataTweaks.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "views/src/TweakEditors.h"
#include "views/src/TweaksView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace Qvx;

constexpr int kTweaks = 300;
constexpr int kUpdates = 100;

struct Kind
{
    const char* className;
    PaintData::DataType type;
    TweakDesc::Widget widget;
};
// Sliders, spin boxes, check boxes, colours, combo boxes and line edits, as a procedural's inputs mix them.
const Kind kKinds[] = {
    { "DataTweakFloat", PaintData::DataType_Float, TweakDesc::Slider },
    { "DataTweakFloat", PaintData::DataType_Float, TweakDesc::NoWidget },
    { "DataTweakInt", PaintData::DataType_Int, TweakDesc::Slider },
    { "DataTweakInt", PaintData::DataType_Int, TweakDesc::Combobox },
    { "DataTweakBool", PaintData::DataType_Bool, TweakDesc::NoWidget },
    { "DataTweakFloat3", PaintData::DataType_Float3, TweakDesc::Color },
    { "DataTweakFloat2", PaintData::DataType_Float2, TweakDesc::Slider },
    { "DataTweakByteArray", PaintData::DataType_ByteArray, TweakDesc::LineEdit },
};

class Delegate : public ITweaksDelegate
{
public:
    TweakDescPtr findTweakValue(const Object& tweak) const override
    {
        return descs.value(QString::fromStdString(tweak.getByteArray("identifier")));
    }
    void announce(const QString& id, TweakDescPtr desc)
    {
        descs[id] = desc;
        emit tweakUpdated(id, desc);
    }
    QMap<QString, TweakDescPtr> descs;
};

TweakDescPtr describe(const Kind& kind, int i, double maximum)
{
    auto desc = std::make_shared<TweakDesc>();
    desc->widget = kind.widget;
    desc->group = QStringLiteral("Group %1/Part %2").arg(i / 50).arg(i / 10);
    desc->widgetProperties
        = { { QStringLiteral("label"), QStringLiteral("Input %1").arg(i) }, { QStringLiteral("maximum"), maximum } };
    return desc;
}

struct Fixture
{
    Fixture()
    {
        PaintData::registerPaintDataClasses();
        procedural = context.createObject("DataProcedural");
        for (int i = 0; i < kTweaks; ++i) {
            const Kind& kind = kKinds[i % std::size(kKinds)];
            Object tweak = context.createObject(kind.className);
            const QString id = QStringLiteral("input%1").arg(i);
            tweak.setPrimitive("identifier", Primitive(id.toStdString()));
            procedural.appendObject("tweaks", tweak);
            delegate.descs[id] = describe(kind, i, 10.0);
        }
        view.setDelegate(&delegate);
        view.setData(procedural);
        view.setDataPath(QStringLiteral("tweaks"));
    }

    DataContext context;
    Object procedural;
    Delegate delegate;
    TweaksView view { nullptr, false };
};

void BM_TweaksRebuild(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.view.reloadData();
        QCoreApplication::sendPostedEvents();
    }
    if (!f.view.findChild<QWidget*>(QStringLiteral("input299")))
        state.SkipWithError("the rebuild did not place the last tweak");
    state.SetItemsProcessed(int64_t(state.iterations()) * kTweaks);
}
BENCHMARK(BM_TweaksRebuild)->Unit(benchmark::kMillisecond);

// The floor: the same editors and labels into one bare grid, then deleted, as a rebuild deletes the old rows.
void BM_BareEditorsFloor(benchmark::State& state)
{
    for (auto _ : state) {
        auto* host = new QWidget();
        auto* grid = new QGridLayout(host);
        for (int i = 0; i < kTweaks; ++i) {
            const Kind& kind = kKinds[i % std::size(kKinds)];
            const QString label = QStringLiteral("Input %1").arg(i);
            const CreatedEditor made = createEditor(kind.type, kind.widget, label, {});
            if (made.fullRow) {
                grid->addWidget(made.editor, i, 0, 1, 2);
            } else {
                grid->addWidget(new QLabel(label), i, 0);
                grid->addWidget(made.editor, i, 1);
            }
        }
        delete host;
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTweaks);
}
BENCHMARK(BM_BareEditorsFloor)->Unit(benchmark::kMillisecond);

// 100 updates that change only options: the rows keep their editors.
void BM_TweaksOptionUpdates(benchmark::State& state)
{
    Fixture f;
    QWidget* first = f.view.findChild<QWidget*>(QStringLiteral("input0"));
    const int widgets = f.view.findChildren<QWidget*>().size();
    double maximum = 10.0;
    for (auto _ : state) {
        maximum += 1.0;
        for (int i = 0; i < kUpdates; ++i) {
            const QString id = QStringLiteral("input%1").arg(i);
            f.delegate.announce(id, describe(kKinds[i % std::size(kKinds)], i, maximum));
        }
        QCoreApplication::sendPostedEvents();
    }
    if (f.view.findChild<QWidget*>(QStringLiteral("input0")) != first
        || f.view.findChildren<QWidget*>().size() != widgets)
        state.SkipWithError("an options update created widgets");
    state.SetItemsProcessed(int64_t(state.iterations()) * kUpdates);
}
BENCHMARK(BM_TweaksOptionUpdates)->Unit(benchmark::kMillisecond);

} // namespace
