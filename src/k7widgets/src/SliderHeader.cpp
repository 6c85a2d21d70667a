/*
 * Shows a number as trimmed text in a small editor and reports what the user confirms there.
 * setValue stores the number, and updateValueText formats it with the validator's decimals, again
 * each time the validator's decimals or range change. In the other direction the editor's
 * editingFinished is turned into a single valueChanged, after the editor has given up the focus.
 * Focus changes travel from the editor through the header, which restyles editor and separator
 * before passing them on.
 */
#include "k7widgets/src/SliderHeader.h"

#include "k7widgets/src/StyleProperties.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace Qvx {

// The header's number editor: reports focus changes, selects its text when it gains the focus, keeps every key
// event to itself and shows the I-beam cursor while the pointer is over it.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    ~CustomLineEdit() override { restoreCursor(); }

signals:
    void focusChanged(bool focus);

protected:
    // The base class handles the key first. Accepting it afterwards stops keys the editor has no
    // use for, such as Return, from going on to the parent widgets.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            QLineEdit::event(event);
            event->accept();
            return true;
        }
        if (event->type() == QEvent::Hide)
            restoreCursor();
        return QLineEdit::event(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        emit focusChanged(true);
        QLineEdit::focusInEvent(event);
        // Deferred to the event loop because the mouse press that gave the focus is still to be
        // handled; it would place the caret and drop a selection made now.
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // Sent before the base class runs, which may emit editingFinished, so listeners hear of
        // the lost focus before the new number.
        emit focusChanged(false);
        QLineEdit::focusOutEvent(event);
    }
    void enterEvent(QEvent* event) override
    {
        // Override cursors form an application-wide stack. The flag pairs one push with one pop,
        // however many enter, leave and hide events come.
        if (!cursorOverridden_) {
            QApplication::setOverrideCursor(Qt::IBeamCursor);
            cursorOverridden_ = true;
        }
        QLineEdit::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        restoreCursor();
        QLineEdit::leaveEvent(event);
    }

private:
    // A hidden or destroyed editor gets no leave event; its cursor must not outlive it.
    void restoreCursor()
    {
        if (!cursorOverridden_)
            return;
        cursorOverridden_ = false;
        QApplication::restoreOverrideCursor();
    }

    bool cursorOverridden_ = false;
};

struct SliderHeader::Impl_
{
    // Not owned, and may be null or become null; the text then has no decimals and the widths stay
    // as they are.
    QPointer<QDoubleValidator> validator;
    SliderHeader* header = nullptr;
    QLabel* title = nullptr;
    QLabel* prefix = nullptr;
    CustomLineEdit* editor = nullptr;
    QFrame* separator = nullptr;
    // The last number given to setValue, in display units. Text being typed does not change it, so
    // a refresh replaces that text.
    double value = 0.0;
    bool finishing = false;

    void updateValueText();
    void updateFocusProperty();
};

namespace {
// The digits before the point of numbers up to |x|; non-finite ends count as many.
int integerDigits(double x)
{
    // Adding 1 makes whole powers of ten count right: 99 gives 2 digits, 100 gives 3, and 0 gives
    // 0.
    const double digits = std::ceil(std::fabs(std::log10(std::fabs(x) + 1.0)));
    return std::isfinite(digits) ? static_cast<int>(std::min(digits, 20.0)) : 20;
}
} // namespace

void SliderHeader::Impl_::updateValueText()
{
    const int decimals = validator ? validator->decimals() : 0;
    QString text = QString::number(value, 'f', decimals);
    // Without decimals there is no point to stop at, and 100 would be cut to 1. With them, 2.500
    // becomes 2.5 and 3.000 becomes 3.
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    editor->setText(text);
    if (!validator)
        return;
    // Sized for the range and not for the current text, so the width holds still while the value
    // changes: 0..100 with 2 decimals gives 2 + 1 + 3 = 6 places, each as wide as a capital is
    // high.
    const int n = decimals + 1 + std::max(integerDigits(validator->top()), integerDigits(validator->bottom()));
    const int width = QFontMetrics(editor->font()).capHeight() * std::max(n, 3);
    editor->setMaximumWidth(width);
    separator->setMaximumWidth(width);
}

// Asks the editor itself, so the constructor can set the first state before any focus signal.
void SliderHeader::Impl_::updateFocusProperty()
{
    const bool focus = editor->hasFocus();
    setStyleProperty(editor, "focussed", focus);
    setStyleProperty(separator, "focussed", focus);
}

SliderHeader::SliderHeader(QPointer<QDoubleValidator> validator, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.validator = std::move(validator);
    d.header = this;
    d.title = new QLabel(this);
    d.title->setObjectName(QStringLiteral("title"));
    d.prefix = new QLabel(this);
    d.prefix->setObjectName(QStringLiteral("prefix"));
    d.editor = new CustomLineEdit(this);
    d.editor->setObjectName(QStringLiteral("value"));
    d.editor->setAlignment(Qt::AlignRight);
    d.editor->setMinimumWidth(40);
    if (d.validator)
        d.editor->setValidator(d.validator);
    d.separator = new QFrame(this);
    d.separator->setObjectName(QStringLiteral("valueSeparator"));
    d.separator->setMinimumSize(40, 1);
    if (d.validator) {
        const auto refresh = [this] { impl_->updateValueText(); };
        connect(d.validator.data(), &QDoubleValidator::decimalsChanged, this, refresh);
        connect(d.validator.data(), &QDoubleValidator::topChanged, this, refresh);
        connect(d.validator.data(), &QDoubleValidator::bottomChanged, this, refresh);
    }
    d.updateValueText();
    d.updateFocusProperty();

    auto* valueBox = new QWidget(this);
    auto* valueLayout = new QVBoxLayout(valueBox);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(1);
    valueLayout->addWidget(d.editor);
    valueLayout->addWidget(d.separator);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d.title, 0, Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(d.prefix);
    layout->addWidget(valueBox, 0, Qt::AlignTop);

    connect(d.editor, &QLineEdit::editingFinished, this, [this] {
        // Giving up the focus finishes the editing a second time; the first finish confirms alone.
        if (impl_->finishing)
            return;
        impl_->finishing = true;
        impl_->editor->clearFocus();
        impl_->finishing = false;
        // Read after the focus is gone. Text that is not a number gives 0.
        emit valueChanged(impl_->editor->text().toDouble());
    });
    connect(d.editor, &CustomLineEdit::focusChanged, this, [this](bool focus) {
        impl_->updateFocusProperty();
        emit focusChanged(focus);
    });
}

// Focus lost during that deletion would otherwise run the lambdas on a private part that is
// already destroyed.
SliderHeader::~SliderHeader()
{
    // The editor outlives the private part while QWidget deletes the children.
    disconnect(impl_->editor, nullptr, this, nullptr);
}

QString SliderHeader::title() const
{
    return impl_->title->text();
}

void SliderHeader::setTitle(const QString& title)
{
    impl_->title->setText(title);
}

QString SliderHeader::prefix() const
{
    return impl_->prefix->text();
}

void SliderHeader::setPrefix(const QString& prefix)
{
    impl_->prefix->setText(prefix);
}

double SliderHeader::value() const
{
    return impl_->editor->text().toDouble();
}

// Setting the text does not finish an edit, so valueChanged is not emitted and the owner may call
// this while handling that signal.
void SliderHeader::setValue(double value)
{
    impl_->value = value;
    impl_->updateValueText();
}

// The filter sees events before the editor's own handling, so it can take keys first. Its
// ownership stays with the caller.
void SliderHeader::installEditorEventFilter(QObject* filter)
{
    impl_->editor->installEventFilter(filter);
}

} // namespace Qvx

#include "SliderHeader.moc"
