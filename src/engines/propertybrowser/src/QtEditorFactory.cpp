/*
 * Makes the editor widgets of a property browser for whole numbers and sizes and keeps them in
 * step with their managers. createEditor() fills a widget from its manager, then connects it, so
 * user edits go to the manager's setValue(). The manager's change signals travel back to every
 * editor of that property, with the editor's signals blocked so the update does not return as a
 * new edit. QtVariantEditorFactory handles no values itself: it hands the managers found inside a
 * variant manager to the two concrete factories and picks a factory by property type.
 */
#include "engines/propertybrowser/src/QtEditorFactory.h"

#include "k7widgets/src/SizeWidget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

// Registers the lock images once; Q_INIT_RESOURCE must stand outside any namespace.
static void initPropertyBrowserResources()
{
    // A function-local static runs its initialiser once, at the first call, however many size
    // editors are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(propertybrowser);
        return true;
    }();
    (void)registered;
}

struct QtSpinBoxFactory::Impl_ : EditorFactoryPrivate<QSpinBox>
{
    QtSpinBoxFactory* factory = nullptr;
};

QtSpinBoxFactory::QtSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<QtIntPropertyManager>(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->factory = this;
}

// The keys are copied out before the map is cleared, because deleting an editor emits destroyed
// and calls back into impl_ during the loop. impl_ is still alive then, as members go after the
// destructor's body.
QtSpinBoxFactory::~QtSpinBoxFactory()
{
    const auto editors = impl_->editorToProperty.keys();
    impl_->editorToProperty.clear();
    qDeleteAll(editors);
}

void QtSpinBoxFactory::connectPropertyManager(QtIntPropertyManager* manager)
{
    connect(manager, &QtIntPropertyManager::valueChanged, this, [this](QtProperty* property, int value) {
        // The editor the user is typing in already holds the value and is skipped, so its text and
        // cursor are left alone.
        for (QSpinBox* editor : impl_->createdEditors.value(property))
            if (editor->value() != value) {
                const QSignalBlocker blocker(editor);
                editor->setValue(value);
            }
    });
    connect(
        manager, &QtIntPropertyManager::rangeChanged, this, [this, manager](QtProperty* property, int low, int high) {
            for (QSpinBox* editor : impl_->createdEditors.value(property)) {
                // setRange() may itself clamp the value and emit valueChanged. The blocker keeps
                // that from reaching the manager, whose own value is then shown.
                const QSignalBlocker blocker(editor);
                editor->setRange(low, high);
                editor->setValue(manager->value(property));
            }
        });
}

QWidget* QtSpinBoxFactory::createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QSpinBox(parent);
    impl_->initializeEditor(property, editor);
    // The range comes first because QSpinBox clamps: with its default range of 0 to 99, a value of
    // 500 set earlier would become 99. The write-back is connected after both calls, so filling
    // the editor does not count as an edit.
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setValue(manager->value(property));
    connect(editor, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, editor](int value) {
        // The property is looked up at each edit instead of captured, so the connection holds no
        // property pointer that could go stale. Without an owning manager the edit is dropped.
        QtProperty* edited = impl_->editorToProperty.value(editor);
        if (QtIntPropertyManager* owner = propertyManager(edited))
            owner->setValue(edited, value);
    });
    // destroyed is emitted from the QObject destructor, when the QSpinBox part is already gone;
    // that is why the handler gets a plain QObject pointer.
    connect(editor, &QObject::destroyed, this, [this](QObject* object) { impl_->slotEditorDestroyed(object); });
    return editor;
}

void QtSpinBoxFactory::disconnectPropertyManager(QtIntPropertyManager* manager)
{
    // The connections were made to lambdas, which cannot be named again for disconnecting, so all
    // links from this manager to this factory are cut at once.
    disconnect(manager, nullptr, this, nullptr);
}

namespace {

// Two lists of powers of two and an aspect lock; the value is the pair of exponents, always within the range.
class QSizeEdit : public QFrame
{
    Q_OBJECT

public:
    explicit QSizeEdit(QWidget* parent)
        : QFrame(parent)
        , width_(new QComboBox(this))
        , height_(new QComboBox(this))
        , lock_(new QToolButton(this))
    {
        initPropertyBrowserResources();
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(width_);
        layout->addWidget(lock_);
        layout->addWidget(height_);
        // The lists are filled before the signals are connected, so onChanged() does not run on
        // half-built lists.
        fill(width_);
        fill(height_);
        lock_->setCheckable(true);
        lock_->setChecked(false);
        QIcon icon;
        icon.addFile(
            QStringLiteral(":/trolltech/qtpropertybrowser/images/linked.svg"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(
            QStringLiteral(":/trolltech/qtpropertybrowser/images/unlinked.svg"), QSize(), QIcon::Normal, QIcon::On);
        lock_->setIcon(icon);
        connect(width_, &QComboBox::currentTextChanged, this, &QSizeEdit::onChanged);
        connect(height_, &QComboBox::currentTextChanged, this, &QSizeEdit::onChanged);
    }

    // Clamps the current exponents into the new range and rebuilds both lists. It does not emit
    // valueChanged even if the value moved; the factory calls setValue() right after it.
    void setRange(int minimum, int maximum)
    {
        lowest_ = minimum;
        highest_ = maximum;
        widthExp_ = qBound(lowest_, widthExp_, highest_);
        heightExp_ = qBound(lowest_, heightExp_, highest_);
        // Clearing and refilling a list changes its current text. Unblocked, onChanged() would run
        // in between and overwrite the exponents with those of the first entry.
        const QSignalBlocker blockWidth(width_);
        const QSignalBlocker blockHeight(height_);
        fill(width_);
        fill(height_);
        show(width_, widthExp_);
        show(height_, heightExp_);
    }
    // Takes exponents, not pixels: QSize(10, 8) stands for 2^10 by 2^8. It emits valueChanged even
    // when nothing changed, so callers block the editor or connect after the call. The lock plays
    // no part here, since the lists are blocked.
    void setValue(const QSize& value)
    {
        widthExp_ = qBound(lowest_, value.width(), highest_);
        heightExp_ = qBound(lowest_, value.height(), highest_);
        {
            const QSignalBlocker blockWidth(width_);
            const QSignalBlocker blockHeight(height_);
            show(width_, widthExp_);
            show(height_, heightExp_);
        }
        emit valueChanged(this->value());
    }
    QSize value() const { return QSize(widthExp_, heightExp_); }

signals:
    void valueChanged(const QSize& value);

private:
    void fill(QComboBox* list) const
    {
        list->clear();
        // Each entry carries its exponent as item data, which lets exponentOf() read the number
        // back without parsing the text. Both ends are included: the default 0 to 31 gives 32
        // entries.
        for (int e = lowest_; e <= highest_; ++e)
            list->addItem(Qvx::pow2Text(e), e);
    }
    // Within this class the name hides QWidget::show().
    static void show(QComboBox* list, int exponent) { list->setCurrentText(Qvx::pow2Text(exponent)); }
    static int exponentOf(const QComboBox* list) { return list->count() ? list->currentData().toInt() : 0; }
    // Runs when the user picks an entry. widthExp_ and heightExp_ still hold the old pair here,
    // and comparing with them tells which list moved, so they are updated last.
    void onChanged()
    {
        int width = exponentOf(width_);
        int height = exponentOf(height_);
        if (lock_->isChecked()) {
            // The lock keeps the aspect ratio: the other list moves by the same number of steps, clamped.
            const QSignalBlocker blockWidth(width_);
            const QSignalBlocker blockHeight(height_);
            if (width != widthExp_) {
                // With the pair at 10 and 8, picking width 12 moves height to 8 + 12 − 10 = 10. If
                // the highest exponent were 9, height would stop at 9, and later steps would count
                // from the new pair.
                height = qBound(lowest_, heightExp_ + width - widthExp_, highest_);
                show(height_, height);
            } else if (height != heightExp_) {
                width = qBound(lowest_, widthExp_ + height - heightExp_, highest_);
                show(width_, width);
            }
        }
        widthExp_ = width;
        heightExp_ = height;
        emit valueChanged(value());
    }

    QComboBox* width_;
    QComboBox* height_;
    QToolButton* lock_;
    int widthExp_ = 0;
    int heightExp_ = 0;
    int lowest_ = 0;
    int highest_ = 31;
};

} // namespace

class QtSizeEditFactoryPrivate : public QObject, public EditorFactoryPrivate<QSizeEdit>
{
public:
    QtSizeEditFactory* q_ptr = nullptr;
};

QtSizeEditFactory::QtSizeEditFactory(QObject* parent)
    : QtAbstractEditorFactory<QtSizePropertyManager>(parent)
    , d_ptr(new QtSizeEditFactoryPrivate)
{
    d_ptr->q_ptr = this;
}

// Both maps are emptied before the editors are deleted, since each deletion calls
// slotEditorDestroyed(), which works through d_ptr. For the same reason d_ptr is deleted last.
QtSizeEditFactory::~QtSizeEditFactory()
{
    const auto editors = d_ptr->editorToProperty.keys();
    d_ptr->editorToProperty.clear();
    d_ptr->createdEditors.clear();
    qDeleteAll(editors);
    delete d_ptr;
}

void QtSizeEditFactory::connectPropertyManager(QtSizePropertyManager* manager)
{
    connect(manager, &QtSizePropertyManager::valueChanged, this, &QtSizeEditFactory::slotPropertyChanged);
    connect(manager, &QtSizePropertyManager::rangeChanged, this, &QtSizeEditFactory::slotRangeChanged);
}

void QtSizeEditFactory::disconnectPropertyManager(QtSizePropertyManager* manager)
{
    disconnect(manager, &QtSizePropertyManager::valueChanged, this, &QtSizeEditFactory::slotPropertyChanged);
    disconnect(manager, &QtSizePropertyManager::rangeChanged, this, &QtSizeEditFactory::slotRangeChanged);
}

QWidget* QtSizeEditFactory::createEditor(QtSizePropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QSizeEdit(parent);
    d_ptr->initializeEditor(property, editor);
    // Range before value, as setValue() clamps to the range in force. The connection comes after
    // both, because setValue() emits and would otherwise write the value straight back.
    editor->setRange(manager->minimum(property).width(), manager->maximum(property).width());
    editor->setValue(manager->value(property));
    connect(editor, &QSizeEdit::valueChanged, this, &QtSizeEditFactory::slotSetValue);
    connect(editor, &QObject::destroyed, this, &QtSizeEditFactory::slotEditorDestroyed);
    return editor;
}

// setValue() always emits, so the editor itself is blocked here, or slotSetValue() would send the
// value to the manager again.
void QtSizeEditFactory::slotPropertyChanged(QtProperty* property, const QSize& value)
{
    for (QSizeEdit* editor : d_ptr->createdEditors.value(property))
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
}

void QtSizeEditFactory::slotRangeChanged(QtProperty* property, const QSize& minimum, const QSize& maximum)
{
    QtSizePropertyManager* manager = propertyManager(property);
    if (!manager || !d_ptr->createdEditors.contains(property))
        return;
    for (QSizeEdit* editor : d_ptr->createdEditors.value(property)) {
        const QSignalBlocker blocker(editor);
        editor->setRange(minimum.width(), maximum.width());
        // The value is read again from the manager because setRange() may have clamped what the
        // editor held.
        editor->setValue(manager->value(property));
    }
}

// Must be reached through a signal, since sender() is null in a direct call. The cast holds
// because the connection made in createEditor() comes from a QSizeEdit.
void QtSizeEditFactory::slotSetValue(const QSize& value)
{
    auto* editor = static_cast<QSizeEdit*>(sender());
    QtProperty* property = d_ptr->editorToProperty.value(editor);
    if (QtSizePropertyManager* manager = propertyManager(property))
        manager->setValue(property, value);
}

void QtSizeEditFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->slotEditorDestroyed(object);
}

// Both factories are children of this object, so QObject deletes them and the destructor has
// nothing to do. A further type needs a factory here, its map entries, and its managers passed on
// in connectPropertyManager() and disconnectPropertyManager().
QtVariantEditorFactory::QtVariantEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtVariantPropertyManager>(parent)
    , spinBoxFactory_(new QtSpinBoxFactory(this))
    , sizeFactory_(new QtSizeEditFactory(this))
{
    factoryToType_.insert(spinBoxFactory_, QVariant::Int);
    typeToFactory_.insert(QVariant::Int, spinBoxFactory_);
    factoryToType_.insert(sizeFactory_, QVariant::Size);
    typeToFactory_.insert(QVariant::Size, sizeFactory_);
}

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

void QtVariantEditorFactory::connectPropertyManager(QtVariantPropertyManager* manager)
{
    // Looks at direct children only; a recursive search would also pick up integer managers nested
    // inside other managers.
    for (auto* ints : manager->findChildren<QtIntPropertyManager*>(QString(), Qt::FindDirectChildrenOnly))
        spinBoxFactory_->addPropertyManager(ints);
    // Sizes are edited whole: their width and height managers get no spin boxes.
    for (auto* sizes : manager->findChildren<QtSizePropertyManager*>(QString(), Qt::FindDirectChildrenOnly))
        sizeFactory_->addPropertyManager(sizes);
}

// Mirrors connectPropertyManager() with the same searches, so each manager that was added is found
// and removed again.
void QtVariantEditorFactory::disconnectPropertyManager(QtVariantPropertyManager* manager)
{
    for (auto* ints : manager->findChildren<QtIntPropertyManager*>(QString(), Qt::FindDirectChildrenOnly))
        spinBoxFactory_->removePropertyManager(ints);
    for (auto* sizes : manager->findChildren<QtSizePropertyManager*>(QString(), Qt::FindDirectChildrenOnly))
        sizeFactory_->removePropertyManager(sizes);
}

QWidget* QtVariantEditorFactory::createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    // A type without a factory gives a null pointer from the map, and the caller then gets no
    // editor. Otherwise the factory works on the internal property, the one its own manager knows,
    // not on the variant property wrapped around it.
    QtAbstractEditorFactoryBase* factory = typeToFactory_.value(manager->propertyType(property));
    return factory ? factory->createEditor(manager->internalProperty(property), parent) : nullptr;
}

#include "QtEditorFactory.moc"
