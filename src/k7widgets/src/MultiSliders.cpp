/*
 * Holds the lock button, the component names and the constructors of the six sliders. Each
 * constructor hands only the parent to SliderN and passes text and labels through initialize; the
 * integer ones then set the precision to 0. LockButton declares Q_OBJECT inside a .cpp, which is
 * why the moc output is included at the end.
 */
#include "k7widgets/src/MultiSliders.h"

namespace Qvx {

// The lock of the multi-sliders; its own meta-object lets the style sheet select it as Qvx--LockButton.
class LockButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;
};

namespace detail {
QToolButton* createLockButton()
{
    // Made without a parent, so the caller has to place it in a widget or delete it.
    auto* button = new LockButton;
    button->setChecked(false);
    // An explicit hide outlasts the showing of a later parent; the button appears only after its
    // own show().
    button->hide();
    button->setCheckable(true);
    return button;
}

// A given label wins, even an empty one: labels {"R"} give "R" for index 0 and "Y" for index 1.
// Past the labels, index must be 0 to 3, the size of the table.
QString componentLabel(const QStringList& labels, int index)
{
    static const char* const fallback[] = { "X", "Y", "Z", "W" };
    return index < labels.size() ? labels[index] : QString::fromLatin1(fallback[index]);
}
} // namespace detail

SliderInt2::SliderInt2(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
    setPrecision(0);
}

SliderInt3::SliderInt3(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
    setPrecision(0);
}

SliderInt4::SliderInt4(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
    setPrecision(0);
}

SliderFloat2::SliderFloat2(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
}

SliderFloat3::SliderFloat3(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
}

SliderFloat4::SliderFloat4(QWidget* parent, const QString& text, const QStringList& labels)
    : SliderN(parent)
{
    initialize(text, labels);
}

} // namespace Qvx

#include "MultiSliders.moc"
