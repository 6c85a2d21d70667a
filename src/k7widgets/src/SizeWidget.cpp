/*
 * Lets the user pick a width and a height as powers of two, storing exponents throughout and
 * showing the powers as text. The setter of the size and the three slots change the stored size
 * and then call updateDisplay, which brings lists, link button and tooltips in line and emits
 * pow2SizeChanged if the size is within the limits. Changed limits only refill the lists. The
 * slots are connected by object name, so the names given in buildForm are part of the wiring.
 */
#include "k7widgets/src/SizeWidget.h"

#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace Qvx {

// Exponent 10 gives "1024". 62 is the last power of two a qint64 holds, and a negative shift is
// undefined, so others are written as "2^63".
QString pow2Text(int exponent)
{
    if (exponent < 0 || exponent > 62)
        return QStringLiteral("2^%1").arg(exponent);
    return QString::number(qint64(1) << exponent);
}

struct SizeWidget::Impl_
{
    SizeWidget* owner = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    ComboBox* width = nullptr;
    QToolButton* linked = nullptr;
    ComboBox* height = nullptr;
    // Size and limits are exponents, not pixels; -1 stands for not set.
    QSize size { -1, -1 };
    QSize minPow2 { -1, -1 };
    QSize maxPow2 { -1, -1 };

    void buildForm();
    void rebuildLists();
    // Both ends belong to the range: with limits 5 and 12, 5 and 12 pass and 13 doesn't. One bad
    // dimension makes the whole size invalid.
    bool isValid() const
    {
        return minPow2.width() <= size.width() && size.width() <= maxPow2.width() && minPow2.height() <= size.height()
            && size.height() <= maxPow2.height();
    }
    void updateDisplay();
};

namespace {

int exponentOf(const QComboBox* list, int index)
{
    // Read from the item data, not the text. An index without data gives 0, which is a real
    // exponent, so -1 has to be ruled out beforehand.
    return list->itemData(index).toInt();
}

// Refills `list` with low..high, keeping the exponent it showed selected when it is still listed.
void refill(QComboBox* list, int low, int high, bool valid)
{
    // Taken before clear(), which drops the current item.
    const QVariant shown = list->currentData();
    list->clear();
    if (valid)
        for (int e = low; e <= high; ++e)
            list->addItem(pow2Text(e), e);
    // Needed even when nothing was shown, since a combo box selects its first item when one is
    // added to an empty list. findData gives -1 for an exponent no longer listed.
    list->setCurrentIndex(shown.isValid() ? list->findData(shown) : -1);
}

} // namespace

void SizeWidget::Impl_::buildForm()
{
    if (owner->objectName().isEmpty())
        owner->setObjectName(QStringLiteral("SizeWidget"));
    owner->resize(485, 54);
    owner->setWindowTitle(QString());
    horizontalLayout = new QHBoxLayout(owner);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto makeList = [this](const char* name) {
        auto* list = new ComboBox(owner);
        list->setObjectName(QLatin1String(name));
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return list;
    };
    width = makeList("width");
    linked = new QToolButton(owner);
    linked->setObjectName(QStringLiteral("linked_width_height"));
    linked->setCheckable(true);
    linked->setChecked(true);
    height = makeList("height");
    // Matches the checked link button: while linked, the height follows the width and takes no
    // input.
    height->setEnabled(false);
    horizontalLayout->addWidget(width);
    horizontalLayout->addWidget(linked);
    horizontalLayout->addWidget(height);
    // Connects on_width_activated, on_height_activated and on_linked_width_height_clicked to the
    // children of those names. It must run after they are created and named; a renamed child loses
    // its slot with no compile error.
    QMetaObject::connectSlotsByName(owner);
    hideDisabledTextShadow(height);
}

void SizeWidget::Impl_::rebuildLists()
{
    // One unset limit empties both lists. In the constructor the lists therefore stay empty after
    // setMinPow2 and fill at setMaxPow2.
    const bool valid = minPow2.width() >= 0 && minPow2.height() >= 0 && maxPow2.width() >= 0 && maxPow2.height() >= 0;
    refill(width, minPow2.width(), maxPow2.width(), valid);
    refill(height, minPow2.height(), maxPow2.height(), valid);
}

// Setting an index from code doesn't emit activated, so this doesn't call the slots again.
void SizeWidget::Impl_::updateDisplay()
{
    if (isValid()) {
        linked->setEnabled(true);
        width->setCurrentIndex(width->findData(size.width()));
        height->setCurrentIndex(height->findData(size.height()));
        // Different exponents can't be linked, so the link is released. Equal ones leave the
        // button as it was, so a user who unlinked stays unlinked.
        if (size.width() != size.height()) {
            linked->setChecked(false);
            height->setEnabled(true);
        }
        emit owner->pow2SizeChanged(PaintData::Int2(size.width(), size.height()));
    } else {
        // An invalid size blanks both lists and returns to the linked state, without a signal; the
        // stored size keeps its value.
        width->setCurrentIndex(-1);
        height->setCurrentIndex(-1);
        height->setEnabled(false);
        linked->setChecked(true);
        linked->setEnabled(false);
    }
    const bool explained = !linked->isEnabled();
    height->setToolTip(
        explained ? tr("The height input is disabled as long as the width is not specified") : QString());
    linked->setToolTip(explained ? tr("The lock button is disabled as long as the width is not specified") : QString());
}

SizeWidget::SizeWidget(const int& minPow2, const int& maxPow2, QWidget* parent, const PaintData::Int2& pow2Size)
    : SizeWidget(parent, QSize(minPow2, minPow2), QSize(maxPow2, maxPow2), pow2Size)
{
}

SizeWidget::SizeWidget(QWidget* parent, const QSize& minPow2, const QSize& maxPow2, const PaintData::Int2& pow2Size)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->owner = this;
    impl_->buildForm();
    // The limits come before the size, because updateDisplay checks against them and looks the
    // size up in the filled lists.
    setMinPow2(minPow2);
    setMaxPow2(maxPow2);
    setPow2Size(pow2Size);
}

SizeWidget::~SizeWidget() = default;

PaintData::Int2 SizeWidget::pow2Size() const
{
    return PaintData::Int2(impl_->size.width(), impl_->size.height());
}

QSize SizeWidget::minPow2() const
{
    return impl_->minPow2;
}

QSize SizeWidget::maxPow2() const
{
    return impl_->maxPow2;
}

void SizeWidget::setPow2Size(PaintData::Int2 size)
{
    const QSize value(size.x(), size.y());
    // Setting the same size again emits nothing.
    if (value == impl_->size)
        return;
    impl_->size = value;
    impl_->updateDisplay();
}

void SizeWidget::setMinPow2(QSize minPow2)
{
    if (minPow2 == impl_->minPow2)
        return;
    impl_->minPow2 = minPow2;
    // The stored size is neither clamped nor checked here, and no signal is sent; the next
    // updateDisplay judges it by the new limits.
    impl_->rebuildLists();
}

void SizeWidget::setMaxPow2(QSize maxPow2)
{
    if (maxPow2 == impl_->maxPow2)
        return;
    impl_->maxPow2 = maxPow2;
    impl_->rebuildLists();
}

void SizeWidget::on_width_activated(int index)
{
    impl_->size.setWidth(exponentOf(impl_->width, index));
    // While linked, choosing width 10 also stores height 10. If the height limits exclude 10,
    // updateDisplay finds the size invalid and blanks both lists.
    if (impl_->linked->isChecked()) {
        impl_->height->setCurrentIndex(impl_->height->findData(impl_->size.width()));
        impl_->size.setHeight(impl_->size.width());
    }
    impl_->updateDisplay();
}

// The height list is enabled only while unlinked, so the width is left alone.
void SizeWidget::on_height_activated(int index)
{
    impl_->size.setHeight(exponentOf(impl_->height, index));
    impl_->updateDisplay();
}

void SizeWidget::on_linked_width_height_clicked(bool checked)
{
    // Done before the early return, so unlinking frees the height even when there is nothing to
    // align.
    impl_->height->setEnabled(!checked);
    const int index = impl_->width->currentIndex();
    if (index == impl_->height->currentIndex())
        return;
    impl_->height->setCurrentIndex(index);
    // With no width chosen there is no exponent to copy, and exponentOf would give 0.
    if (index != -1)
        impl_->size.setHeight(exponentOf(impl_->height, index));
    impl_->updateDisplay();
}

} // namespace Qvx
