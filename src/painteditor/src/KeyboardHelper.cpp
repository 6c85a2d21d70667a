/*
 * Turns held key combinations into hint lines and paints them as an overlay. onKeyState records
 * the combination and starts a single-shot timer; when that fires, the timeout handler looks up
 * the matching shortcuts and emits update, so that the next draw shows them. Once shown, a later
 * combination replaces the lines at once, until hide stops the timer and clears them.
 */
#include "painteditor/src/KeyboardHelper.h"

#include "k7settings/src/ShortcutSettings.h"
#include "oglutils/src/GuiOverlay.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

constexpr int kDelayMs = 500;
constexpr int kLineHeight = 20;
constexpr int kMargin = 10;
// "binding\tlabel": the tab opens a column.
constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextExpandTabs;

QStringList hintLines(Qt::KeyboardModifiers modifiers, int key)
{
    const ShortcutSettings_* shortcuts = ShortcutSettings_::instance();
    return shortcuts ? shortcuts->shortcutsForHeldKeys(modifiers, key) : QStringList();
}

} // namespace

class KeyboardHelper::Impl_ : public QObject
{
public:
    explicit Impl_(KeyboardHelper* helper)
        : owner(helper)
    {
        delay.setSingleShot(true);
        delay.setInterval(kDelayMs);
    }

    void timeout()
    {
        // A refusal leaves shown false, so a further key state starts the delay again and the
        // check is asked anew.
        if (enabled && !enabled())
            return;
        // Set even when no shortcut matches, so the next combination is looked up at once instead
        // of waiting again.
        shown = true;
        lines = hintLines(Qt::KeyboardModifiers(modifiers), key);
        if (!lines.isEmpty())
            emit owner->update();
    }

    KeyboardHelper* owner;
    QTimer delay;
    bool shown = false;
    QStringList drawnLines;
    QStringList lines;
    int modifiers = 0;
    int key = Qt::Key_unknown;
    // Deleted with the helper, in the viewer's context.
    OGLHelpers::OverlayTexture overlay;
    std::function<bool()> enabled;
};

KeyboardHelper::KeyboardHelper()
    : impl_(std::make_unique<Impl_>(this))
{
    connect(&impl_->delay, &QTimer::timeout, impl_.get(), [this] { impl_->timeout(); });
    // Under a plain QCoreApplication the cast gives null and there is no focus signal to follow.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &KeyboardHelper::hide);
}

KeyboardHelper::~KeyboardHelper()
{
    impl_->overlay.reset();
}

void KeyboardHelper::onKeyState(Qt::KeyboardModifiers modifiers, int key)
{
    Impl_& d = *impl_;
    // Other bits, such as the keypad modifier, are masked out so that they alone cannot count as a
    // held combination.
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!held && key == 0) {
        hide();
        return;
    }
    if (d.shown) {
        d.lines = hintLines(modifiers, key);
        emit update();
    } else if (!d.delay.isActive()) {
        // The half second counts from the first combination.
        d.delay.start();
    }
    // Stored on each call that holds something, so the timer looks up the latest combination:
    // Shift at 0 ms and Ctrl+Shift at 300 ms show the Ctrl+Shift hints at 500 ms.
    d.modifiers = int(modifiers);
    d.key = key;
}

void KeyboardHelper::hide()
{
    Impl_& d = *impl_;
    d.delay.stop();
    d.shown = false;
    // Taken before the lines are cleared; hiding when nothing is listed then asks for no redraw.
    const bool wasShowing = !d.lines.isEmpty();
    d.lines.clear();
    if (wasShowing)
        emit update();
}

QStringList KeyboardHelper::lines() const
{
    return impl_->lines;
}

void KeyboardHelper::setEnabledCheck(std::function<bool()> enabled)
{
    impl_->enabled = std::move(enabled);
}

void KeyboardHelper::draw(QWidget* widget, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (d.lines.isEmpty() || !widget)
        return;
    // drawnLines survives hide, so showing the same lines again needs no repaint of the overlay.
    const bool repaint = d.lines != d.drawnLines;
    if (repaint)
        d.drawnLines = d.lines;
    const QFont font = widget->font();
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : d.drawnLines)
        widest = std::max(widest, metrics.size(kTextFlags, line).width());
    OGLHelpers::OverlayArea area;
    area.width = widest + 2 * kMargin;
    // Two lines give 20 * 2 + 10 = 50, with their baselines at 40 and 20 from the top.
    area.height = kLineHeight * d.drawnLines.size() + kMargin;
    // The overlay takes a whole ratio of at least 1: a widget ratio of 1.5 becomes 2.
    area.pixelRatio = std::max(1, int(std::lround(widget->devicePixelRatioF())));
    const QStringList lines = d.drawnLines;
    const int height = area.height;
    const auto paint = [lines, font, height](QImage& image) {
        image.fill(QColor(40, 40, 40, 150));
        QPainter painter(&image);
        painter.setPen(QColor(220, 220, 220, 255));
        painter.setFont(font);
        // The first line at the bottom, the following ones above it.
        const QFontMetrics metrics(font);
        for (int i = 0; i < lines.size(); ++i) {
            const int baseline = height - kMargin - kLineHeight * i;
            painter.drawText(
                QRect(kMargin, baseline - metrics.ascent(), image.width(), metrics.height()), kTextFlags, lines[i]);
        }
    };
    OGLHelpers::drawOverlay(d.overlay, paint, area, context, repaint);
}

} // namespace Qvx
