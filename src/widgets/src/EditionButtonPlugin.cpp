/*
 * Swaps a display widget for a number field and back, and reports the number that was entered. The
 * button's toggle leads to Impl::setEditMode, which shows one widget and hides the other; the end
 * of typing leads to onTextEditingFinished, which restores the button, leaves edit mode and emits
 * commitValue. The number itself lives in the spin box. Its text functions work from private
 * copies of the decimals and range, so refreshLimits has to follow each change of either.
 */
#include "widgets/src/EditionButtonPlugin.h"

#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/NumericHelpers.h"
#include "k7widgets/src/WidgetResources.h"
#include "utils/src/SignalsBlocker.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace Qvx {

// The plug-in's number field: the C locale, "," read as the decimal point, Escape ends the edit by giving up
// the focus (so it commits), and every step is reported.
class DoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent)
        : QDoubleSpinBox(parent)
    {
        setLocale(QLocale(QLocale::C, QLocale::AnyCountry));
    }

    // Takes over the field's decimals and range for the text and the requested step.
    void refreshLimits()
    {
        // textFromValue, validate and fixup read these copies, not the base class, so they go on
        // using the old limits until this has run.
        displayDecimals_ = decimals();
        min_ = minimum();
        max_ = maximum();
        QDoubleSpinBox::setSingleStep(requestedSingleStep_);
        // The field wrote its text with the old decimals.
        lineEdit()->setText(textFromValue(value()));
    }
    void setRequestedSingleStep(double step)
    {
        requestedSingleStep_ = step;
        QDoubleSpinBox::setSingleStep(step);
    }

    QString textFromValue(double value) const override
    {
        return locale().toString(roundFractionToStep(value, textStep()), 'f', displayDecimals_);
    }
    double valueFromText(const QString& text) const override { return DoubleValidator(displayDecimals_).parse(text); }
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = DoubleRangeValidator(min_, max_, displayDecimals_).validate(text, pos);
        // With no decimals a typed "12." is cut to "12", and a cursor at position 3 is pulled back
        // to 2 so that it stays inside the text. The state returned was judged before the cut.
        if (displayDecimals_ == 0 && text.endsWith(locale().decimalPoint())) {
            text.chop(1);
            pos = std::min(pos, static_cast<int>(text.size()));
        }
        return state;
    }
    void fixup(QString& text) const override
    {
        // Rounding comes before clamping, so rounding cannot push the result out of the range.
        // With 2 decimals and a range of 0 to 99.99, "120" ends as "99.99". std::clamp needs min_
        // <= max_, which QDoubleSpinBox ensures for its own range.
        const double v = std::clamp(roundFractionToStep(valueFromText(text), textStep()), min_, max_);
        text = locale().toString(v, 'f', displayDecimals_);
    }
    void stepBy(int steps) override
    {
        // The arrow buttons, the arrow keys and the wheel all arrive here. The base class steps
        // first, so the signal carries the new value.
        QDoubleSpinBox::stepBy(steps);
        emit valueStepped(value());
    }

signals:
    void valueStepped(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            // Losing the focus makes the spin box emit editingFinished, and that is what commits.
            // Accepting the key and returning keeps Escape from travelling on to a parent dialog,
            // which would close on it.
            clearFocus();
            event->accept();
            return;
        }
        QDoubleSpinBox::keyPressEvent(event);
    }

private:
    // The size of one unit in the last shown decimal: 2 decimals give 0.01, 0 decimals give 1.
    double textStep() const { return std::pow(10.0, -displayDecimals_); }

    double min_ = 0;
    double max_ = 99.99;
    // These starting values last only until the first refreshLimits, which Impl's constructor
    // calls right after creating the field.
    int displayDecimals_ = 6;
    double requestedSingleStep_ = 0.01;
};

// The connections use this object as their receiver. As a member of the owner it is destroyed
// before the QWidget base deletes the child widgets, so no slot here runs while the field is being
// torn down.
class EditionButtonPlugin::Impl : public QObject
{
public:
    explicit Impl(EditionButtonPlugin* owner)
        : owner(owner)
    {
        editButton = new QToolButton(owner);
        editButton->setObjectName(QStringLiteral("editButton"));
        editButton->setToolTip(EditionButtonPlugin::tr("Set value"));
        editButton->setCheckable(true);
        editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        editButton->setEnabled(false);
        connect(editButton, &QToolButton::toggled, this, &Impl::setEditMode);

        spinBox = new DoubleSpinBox(owner);
        spinBox->setAlignment(Qt::AlignRight);
        spinBox->setVisible(false);
        // Done before the connections below, so rewriting the text cannot reach the owner's
        // signals.
        spinBox->refreshLimits();
        connect(spinBox, &QAbstractSpinBox::editingFinished, this, &Impl::onTextEditingFinished);
        connect(spinBox, &DoubleSpinBox::valueStepped, owner, &EditionButtonPlugin::commitValue);
        connect(spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), owner, &EditionButtonPlugin::valueChanged);

        auto* layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(spinBox);
        layout->addWidget(editButton);
    }

    void onTextEditingFinished()
    {
        // Leaving edit mode takes the focus from the field, which finishes the edit a second time: one edit
        // commits once.
        if (finishing)
            return;
        finishing = true;
        // A click on the checked button ends the edit too; its own toggle follows, so it is left alone then.
        if (spinBox->hasFocus() || !editButton->underMouse()) {
            // The toggle is blocked because setEditMode is called directly below. In the case left
            // out, unchecking here would let the click check the button again and reopen the edit.
            const SignalsBlocker blocker(editButton);
            editButton->setChecked(false);
        }
        if (editMode)
            setEditMode(false);
        finishing = false;
        // Sent last, when the display widget is visible again and the guard is released.
        emit owner->commitValue(spinBox->value());
    }

    void setEditMode(bool mode)
    {
        if (mode == editMode)
            return;
        // Set before the focus moves: clearFocus below can re-enter through onTextEditingFinished,
        // which then finds editMode false and does not call back into this method.
        editMode = mode;
        if (mode) {
            if (companion)
                companion->hide();
            spinBox->show();
            spinBox->setFocus(Qt::OtherFocusReason);
            spinBox->selectAll();
        } else {
            // When the user ends the edit by clicking the button, this is the step that raises
            // editingFinished, and with it the commit.
            spinBox->clearFocus();
            spinBox->hide();
            if (companion)
                companion->show();
        }
    }

    EditionButtonPlugin* owner;
    // A QPointer turns null if the widget is deleted elsewhere, hence the tests before it is
    // hidden or shown.
    QPointer<QWidget> companion;
    QToolButton* editButton = nullptr;
    DoubleSpinBox* spinBox = nullptr;
    bool editMode = false;
    bool finishing = false;
};

EditionButtonPlugin::EditionButtonPlugin(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl>(this))
{
    initWidgetResources(); // the edit button's image
}

EditionButtonPlugin::~EditionButtonPlugin() = default;

void EditionButtonPlugin::setEditedWidget(QWidget* companion)
{
    impl_->companion = companion;
    impl_->editButton->setEnabled(companion != nullptr);
}

double EditionButtonPlugin::value() const
{
    return impl_->spinBox->value();
}

void EditionButtonPlugin::setValue(double value)
{
    DoubleSpinBox* spinBox = impl_->spinBox;
    // With 2 decimals the threshold is 10^-3: going from 1.5 to 1.5004 is dropped, going to 1.51
    // is applied. The negated >= also turns away NaN, for which every comparison is false.
    if (!(std::abs(spinBox->value() - value) >= std::pow(10.0, -(spinBox->decimals() + 1))))
        return;
    const SignalsBlocker blocker(spinBox);
    spinBox->setValue(value);
}

void EditionButtonPlugin::setPrecision(int precision)
{
    // The base class goes first because refreshLimits reads the decimals back from it, and also
    // the range, which setDecimals rounds to the new precision.
    impl_->spinBox->setDecimals(precision);
    impl_->spinBox->refreshLimits();
}

void EditionButtonPlugin::setRange(double min, double max)
{
    impl_->spinBox->setRange(min, max);
    impl_->spinBox->refreshLimits();
}

void EditionButtonPlugin::setSingleStep(double step)
{
    impl_->spinBox->setRequestedSingleStep(step);
}

} // namespace Qvx

#include "EditionButtonPlugin.moc"
