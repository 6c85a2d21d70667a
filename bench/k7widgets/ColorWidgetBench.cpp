// The colour editor at 600 x 500 (its spectrum about 400 pixels square), dragged on "slider1" (the hue).
//
//   BM_DragHueSlider   100 drag moves, each with the paints it schedules; per_move_ms against regen_ms, the
//                      regeneration of the three track images and the spectrum image alone at the same sizes
//                      and colours, timed in the same run                    aim: ratio <= 1.5, regen_ms <= 4
//
// identical is 1 when every regenerated image equals a per-pixel QColor drawing of the same ramp.
//
// The same run also times the floor: a plain Qt window of the editor's structure and sizes (a spectrum-sized
// widget and three track-sized widgets drawing ready images, six spin boxes given new values, a preview
// repainted at once) going through the same 100 moves with no image made. floor_ms is its cost per move and
// regen_plus_floor_ratio what the aim's ratio would be if the editor cost nothing beyond the regeneration and
// what Qt itself costs for that structure.
#include "k7widgets/src/ColorGenerators.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/ColorSpectrum.h"
#include "k7widgets/src/ColorWidget.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The per-pixel QColor drawing of a vertical track: row i at t = 1 - i / height.
template <typename Colour> QImage referenceTrack(QSize size, Colour colour)
{
    QImage image(size, QImage::Format_RGB32);
    const float step = 1.0f / static_cast<float>(size.height());
    for (int i = 0; i < size.height(); ++i)
        for (int j = 0; j < size.width(); ++j)
            image.setPixel(j, i, colour(1.0f - static_cast<float>(i) * step).rgb());
    return image;
}

QImage referenceSpectrum(QSize size, float hue)
{
    QImage image(size, QImage::Format_RGB32);
    const float xStep = 1.0f / static_cast<float>(size.width());
    const float yStep = 1.0f / static_cast<float>(size.height());
    for (int i = 0; i < size.height(); ++i)
        for (int j = 0; j < size.width(); ++j)
            image.setPixel(
                j, i, QColor::fromHsvF(hue, static_cast<float>(j) * xStep, 1.0f - static_cast<float>(i) * yStep).rgb());
    return image;
}

// A widget that draws a ready image over its contents, as the slider and the spectrum do between changes.
class ImageWidget : public QWidget
{
public:
    ImageWidget(QWidget* parent, QImage image)
        : QWidget(parent)
        , pixmap_(QPixmap::fromImage(image))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), pixmap_);
    }

private:
    QPixmap pixmap_;
};

// The floor's window: the editor's widgets at its sizes, with nothing generated.
struct FloorWindow
{
    FloorWindow(QSize spectrumSize, QSize trackSize)
    {
        auto* layout = new QHBoxLayout(&window);
        auto* left = new QVBoxLayout();
        preview = new ImageWidget(&window, QImage(QSize(75, 20), QImage::Format_RGB32));
        preview->setFixedSize(75, 20);
        left->addWidget(preview);
        spectrum = new ImageWidget(&window, QImage(spectrumSize, QImage::Format_RGB32));
        spectrum->setFixedSize(spectrumSize);
        left->addWidget(spectrum);
        auto* fields = new QHBoxLayout();
        for (int i = 0; i < 6; ++i) {
            boxes[i] = new QDoubleSpinBox(&window);
            boxes[i]->setDecimals(3);
            boxes[i]->setRange(0, 1);
            boxes[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
            boxes[i]->setMaximumWidth(38);
            fields->addWidget(boxes[i]);
        }
        left->addLayout(fields);
        layout->addLayout(left);
        for (int i = 0; i < 3; ++i) {
            tracks[i] = new ImageWidget(&window, QImage(trackSize, QImage::Format_RGB32));
            tracks[i]->setFixedSize(12, trackSize.height());
            layout->addWidget(tracks[i]);
        }
        window.resize(600, 500);
        window.show();
        QApplication::processEvents();
    }
    void move(int i)
    {
        const double v = static_cast<double>(i % 97) / 97.0;
        for (QDoubleSpinBox* box : boxes)
            box->setValue(v);
        preview->repaint();
        for (QWidget* track : tracks)
            track->update();
        spectrum->update();
        QApplication::processEvents();
    }

    QWidget window;
    QWidget* preview = nullptr;
    QWidget* spectrum = nullptr;
    std::array<QDoubleSpinBox*, 6> boxes {};
    std::array<QWidget*, 3> tracks {};
};

void BM_DragHueSlider(benchmark::State& state)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new ColorWidget(false, &window);
    layout->addWidget(editor);
    window.resize(600, 500);
    window.show();
    QApplication::processEvents();
    editor->setColor(PaintData::Float3(0.8f, 0.3f, 0.2f));
    QApplication::processEvents();
    auto* wrapper = editor->findChild<QWidget*>(QStringLiteral("slider1_wrapper"));
    std::array<ColorSlider*, 3> sliders {};
    for (int i = 0; i < 3; ++i)
        sliders[i] = editor->findChild<ColorSlider*>(QStringLiteral("slider%1").arg(i + 1));
    auto* spectrum = editor->findChild<ColorSpectrum*>(QStringLiteral("spectrum"));
    const int top = sliders[0]->mapTo(wrapper, QPoint(0, 0)).y();
    const int length = sliders[0]->height();
    const QSize trackSize(7, length);
    const QSize spectrumSize = spectrum->contentsRect().size();
    constexpr int kMoves = 100;

    FloorWindow floor(spectrumSize, trackSize);
    double dragSeconds = 0.0;
    double regenSeconds = 0.0;
    double floorSeconds = 0.0;
    bool identical = true;
    for (auto _ : state) {
        auto start = Clock::now();
        send(wrapper, QEvent::MouseButtonPress, QPoint(2, top + 1), Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < kMoves; ++i) {
            send(wrapper, QEvent::MouseMove, QPoint(2, top + 1 + (i * (length - 2)) / kMoves), Qt::NoButton,
                Qt::LeftButton);
            QApplication::processEvents();
        }
        send(wrapper, QEvent::MouseButtonRelease, QPoint(2, top + length - 1), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        dragSeconds += seconds(start);

        // The same regeneration alone: the three delegates and the spectrum's, with the colours of each move.
        start = Clock::now();
        for (int i = 0; i < kMoves; ++i) {
            const float h = 1.0f - static_cast<float>(i) / kMoves;
            for (ColorSlider* slider : sliders) {
                const auto delegate = slider->backgroundDelegate();
                delegate->hsv.x() = h;
                benchmark::DoNotOptimize(delegate->createBackground(QRect(QPoint(), trackSize), true, 0, 1));
            }
            spectrum->backgroundDelegate()->hsv.x() = h;
            benchmark::DoNotOptimize(spectrum->backgroundDelegate()->createBackground(QRect(QPoint(), spectrumSize)));
        }
        regenSeconds += seconds(start);

        start = Clock::now();
        for (int i = 0; i < kMoves; ++i)
            floor.move(i);
        floorSeconds += seconds(start);
    }
    // Pixel identity with the per-pixel QColor drawings at the editor's last colour.
    const Rgb hsv = sliders[0]->backgroundDelegate()->hsv;
    const auto& d = *sliders[0]->backgroundDelegate();
    identical = identical
        && d.createBackground(QRect(QPoint(), trackSize), true, 0, 1)
            == referenceTrack(trackSize, [&](float t) { return QColor::fromHsvF(t, hsv.y(), hsv.z()); })
        && sliders[1]->backgroundDelegate()->createBackground(QRect(QPoint(), trackSize), true, 0, 1)
            == referenceTrack(trackSize, [&](float t) { return QColor::fromHsvF(hsv.x(), t, hsv.z()); })
        && sliders[2]->backgroundDelegate()->createBackground(QRect(QPoint(), trackSize), true, 0, 1)
            == referenceTrack(trackSize, [&](float t) { return QColor::fromHsvF(hsv.x(), hsv.y(), t); })
        && spectrum->backgroundDelegate()->createBackground(QRect(QPoint(), spectrumSize)).toImage()
            == referenceSpectrum(spectrumSize, spectrum->backgroundDelegate()->hsv.x());
    const double moves = static_cast<double>(state.iterations()) * kMoves;
    state.counters["per_move_ms"] = dragSeconds / moves * 1e3;
    state.counters["regen_ms"] = regenSeconds / moves * 1e3;
    state.counters["ratio"] = dragSeconds / regenSeconds;
    state.counters["floor_ms"] = floorSeconds / moves * 1e3;
    state.counters["regen_plus_floor_ratio"] = (regenSeconds + floorSeconds) / regenSeconds;
    state.counters["spectrum_px"] = spectrumSize.width() * spectrumSize.height();
    state.counters["track_px"] = length;
    state.counters["identical"] = identical ? 1 : 0;
}

BENCHMARK(BM_DragHueSlider)->Iterations(3)->Unit(benchmark::kMillisecond);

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
