/*
 * Shows one effect as a row of widgets and turns the user's gestures on it into requests. New data
 * reaches the row through updateFromData(), where refresh() reads the effect afresh and fills the
 * label, icon, blending editor and style marks. Renames go the other way as request signals, and
 * the remove button becomes a signal for the owning list. The mouse handlers share the press
 * position: a press records it, and a later move compares against it before starting a drag. The
 * layers panel, reached through the list, supplies the current channel and takes selections;
 * without one those steps are skipped.
 */
#include "views/src/ActionView.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/StyleProperties.h"
#include "views/src/ActionsStackView.h"
#include "views/src/BlendingEditionGUI.h"
#include "views/src/EffectOperations.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QToolButton>

namespace Qvx {

const QString kMoveActionMimeType = QStringLiteral("qvx/move_action");

namespace {

// A macro rather than a function, so that the file and line logged are those of the catch block.
#define QVX_ACTION_VIEW_LOG(error) logCaught(kActionViewLog, __FILE__, __LINE__, error)

// The context is spelled out because Impl_ has no Q_OBJECT of its own: its inherited tr() would
// look the texts up under QObject instead.
QString trView(const char* text)
{
    return QCoreApplication::translate("ActionView", text);
}

// An effect drag: the format only, the source row tells which effect moves.
class ActionMimeData : public QMimeData
{
public:
    // No data is ever set on the object, so the base class would not list this format by itself.
    QStringList formats() const override { return QMimeData::formats() << kMoveActionMimeType; }
    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == kMoveActionMimeType || QMimeData::hasFormat(mimeType);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QVariant::Type type) const override
    {
        // An empty but valid value: the receiver tests the format and takes the effect from the
        // drag's source widget.
        if (mimeType == kMoveActionMimeType)
            return QByteArray();
        return QMimeData::retrieveData(mimeType, type);
    }
};

// Rendered once per kind: every row of a kind shows the same 16 x 16 picture, and rendering the SVG is most of
// a row's cost. A picture that did not resolve (the style's search path not set yet) is not kept. GUI thread only.
QPixmap kindPixmap(int toolType)
{
    // Keyed by tool type and kept until the program ends; the returned QPixmap shares its pixels
    // with the cached one, so a hit costs no rendering.
    static QHash<int, QPixmap> rendered;
    auto found = rendered.find(toolType);
    if (found != rendered.end())
        return *found;
    const QPixmap picture = effectIcon(toolType).pixmap(16, 16, QIcon::Normal, QIcon::Off);
    if (!picture.isNull())
        rendered.insert(toolType, picture);
    return picture;
}

// Decides both whether the label accepts typing and, through that, whether
// onLabelEditionFinished() may write a name.
bool hasEditableName(int toolType)
{
    return toolType == ToolPresenter::Fill || toolType == ToolPresenter::ActionGroup
        || toolType == ToolPresenter::AnchorPoint;
}

} // namespace

class ActionView::Impl_ : public QObject
{
public:
    Impl_(ActionsStackView* stackView, ActionView* row)
        : row(row)
        , stackView(stackView)
    {
        if (row->objectName().isEmpty())
            row->setObjectName(QStringLiteral("ActionView"));
        row->setWindowTitle(trView("Form"));
        row->resize(518, 32);
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto* layout = new QHBoxLayout(row);
        layout->setObjectName(QStringLiteral("horizontalLayout"));
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        contentZone = new QFrame(row);
        contentZone->setObjectName(QStringLiteral("contentZone"));
        auto* inner = new QHBoxLayout(contentZone);
        inner->setObjectName(QStringLiteral("contentZoneLayout"));
        inner->setSpacing(0);
        inner->setContentsMargins(0, 0, 0, 0);
        icon = new QLabel(contentZone);
        icon->setObjectName(QStringLiteral("icon"));
        label = new EditLabel(contentZone);
        label->setObjectName(QStringLiteral("label"));
        blendingMode = new QToolButton(contentZone);
        blendingMode->setObjectName(QStringLiteral("blendingMode"));
        blendingMode->setText(QStringLiteral("norm"));
        opacity = new QToolButton(contentZone);
        opacity->setObjectName(QStringLiteral("opacity"));
        opacity->setText(QStringLiteral("100"));
        remove = new QToolButton(contentZone);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setToolTip(trView("Remove effect"));
        inner->addWidget(icon);
        inner->addWidget(label, 1);
        inner->addWidget(blendingMode);
        inner->addWidget(opacity);
        inner->addWidget(remove);
        layout->addWidget(contentZone);
    }
    // The editor was built on two of the row's buttons. It goes here while they are still alive,
    // as the child widgets are deleted later, by the row's QWidget base.
    ~Impl_() override { blending.reset(); }

    LayersStackView* panel() const { return stackView ? stackView->layersStackView() : nullptr; }

    QString displayName(const Object& effect) const
    {
        return StackActionsPresenter::itemLabel(effect, K7AppState::instance()->editedStack());
    }

    // Needs `blending` to be set, which the ActionView constructor does after building this
    // object. An invalid target disables the row and leaves its earlier content in place.
    void refresh(const Object& effect)
    {
        const EditionTargetPresenter target(effect);
        row->setEnabled(target.isValid());
        if (!target.isValid())
            return;
        label->setText(displayName(effect));
        const int toolType = ToolPresenter(effect).toolType();
        label->setEditable(hasEditableName(toolType));
        icon->setPixmap(kindPixmap(toolType));
        LayersStackView* shown = panel();
        // With channel 3 shown in the panel, an effect in the content reads entry 3, while one in
        // a mask reads entry 0; without a panel it is 0 as well.
        const int channel = target.isInMask() ? 0 : (shown ? shown->currentChannelType() : 0);
        blending->setBlending(blendingForChannel(effect, channel));
        const bool hovered = effect.property(QStringLiteral("referenceHover"), 0).toBool();
        const bool broken = effect.property(QStringLiteral("broken"), false).toBool();
        setStyleProperty(contentZone, "referenceHover", hovered);
        // Hover wins over broken: with both flags set, the zone gets referenceHover true and
        // broken false, so the two styles do not compete.
        setStyleProperty(contentZone, "broken", broken && !hovered);
    }

    void onLabelEditionFinished()
    {
        if (!label->isEditable())
            return;
        const Object effect = row->data();
        // Compared as UTF-8 bytes, the form in which the name is stored.
        const QByteArray text = label->text().toUtf8();
        try {
            const Primitive stored = effect.getPrimitive("label");
            // An unchanged name makes no undo step, and a label member of void type is not written
            // at all.
            if (stored.type() != PaintData::DataType_Void && QByteArray::fromStdString(stored.stringValue()) != text) {
                emit row->startMacro(trView("Rename effect"));
                emit row->set_object_primitive_requested(
                    effect, QStringLiteral("label"), Primitive(text.toStdString()));
                emit row->endMacro();
            }
            // An emptied field would leave the row blank, so the text from displayName() is put
            // back.
            if (text.isEmpty())
                label->setText(displayName(effect));
        } catch (const DataException& error) {
            QVX_ACTION_VIEW_LOG(error);
        }
    }

    void onEnableStateChanged(bool enable, DataModifier* modifier)
    {
        DataModifier own(K7AppState::instance()->undoStack());
        DataModifier* used = modifier ? modifier : &own;
        used->startMacro(trView("Show/Hide effect"));
        auto close = qScopeGuard([used] { used->endMacro(); });
        try {
            used->setPrimitive(row->data(), QStringLiteral("enabled"), Primitive(enable));
        } catch (const DataException& error) {
            QVX_ACTION_VIEW_LOG(error);
        }
    }

    ActionView* row = nullptr;
    QFrame* contentZone = nullptr;
    QLabel* icon = nullptr;
    EditLabel* label = nullptr;
    QToolButton* blendingMode = nullptr;
    QToolButton* opacity = nullptr;
    QToolButton* remove = nullptr;
    // May be null, in which case panel() is null too and its callers must test for it.
    ActionsStackView* stackView = nullptr;
    std::unique_ptr<BlendingEditionGUI> blending;
    // In row coordinates; serves as the origin of the drag distance and as the hot spot of the
    // drag picture.
    QPoint pressPosition;
};

ActionView::ActionView(ActionsStackView* stackView, QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(stackView, this))
{
    QMetaObject::connectSlotsByName(this);
    connect(impl_->remove, &QToolButton::clicked, this, &ActionView::removeRequested, Qt::QueuedConnection);
    // The blending on show belongs to the panel's channel, so a channel switch has to read the
    // effect again.
    if (LayersStackView* panel = impl_->panel())
        connect(panel, &LayersStackView::currentChannelTypeChanged, this, &AbstractDataView::reloadData);
    connect(impl_->label, &EditLabel::textEditionFinished, impl_.get(), [this] { impl_->onLabelEditionFinished(); });
    // Must exist before the first data arrives, since refresh() uses it without a test.
    impl_->blending = std::make_unique<BlendingEditionGUI>(impl_->blendingMode, impl_->opacity, this);
}

// Defined here because destroying the unique_ptr needs the complete Impl_.
ActionView::~ActionView() = default;

BlendingEditionGUI* ActionView::blendingEditor() const
{
    return impl_->blending.get();
}

Struct ActionView::blendingForChannel(const Object& effect, int channelType)
{
    if (effect.isNull() || !effect.findMember("perChannelBlending"))
        return Struct();
    const int count = static_cast<int>(effect.arraySize("perChannelBlending"));
    for (int i = 0; i < count; ++i) {
        const Struct entry = effect.getStructAt("perChannelBlending", i);
        // The first equal entry wins. The comparison is made in 64 bits, so a stored 4294967295
        // does not match a channelType of -1.
        if (static_cast<int64_t>(entry.getPrimitive("channelTypes").uint32Value()) == channelType)
            return entry;
    }
    return Struct();
}

void ActionView::updateFromData(const Object& object)
{
    try {
        impl_->refresh(object);
    } catch (const DataException& error) {
        // The row keeps whatever was set before the error: a malformed blending entry leaves the
        // new label and icon with the earlier blending and style marks.
        QVX_ACTION_VIEW_LOG(error);
    }
}

void ActionView::clearData() { }

int ActionView::watchMode() const
{
    return 1;
}

void ActionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        impl_->pressPosition = event->pos();
    } else if (event->button() == Qt::RightButton) {
        LayersStackView* panel = impl_->panel();
        // With several items selected the press is left to the parent widgets, so the multiple
        // selection is not replaced by this one effect.
        if (panel && panel->selectedItems().size() == 1) {
            event->setAccepted(panel->selectForContextMenu(SelectionItem(data(), 0)));
            return;
        }
    }
    event->ignore();
}

void ActionView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical travel are added: with a start distance of 10, a move of (6, 3)
    // gives 9 and is ignored, while (6, 4) gives 10 and starts the drag.
    if ((event->pos() - impl_->pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    if (LayersStackView* panel = impl_->panel()) {
        try {
            // The dragged effect becomes the selected one first; a failure is logged and the drag
            // still goes on.
            panel->selectItem(SelectionItem(data(), 0), 0);
        } catch (const DataException& error) {
            QVX_ACTION_VIEW_LOG(error);
        }
    }
    // The row is the drag's source, from which the list's drop code gets the effect.
    auto* drag = new QDrag(this);
    QPixmap picture(impl_->contentZone->size());
    // A new pixmap has undefined content, so it is made transparent before painting.
    picture.fill(QColor(0, 0, 0, 0));
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&picture);
        painter.setOpacity(0.65);
        impl_->contentZone->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    drag->setPixmap(picture);
    // The content zone fills the row without margins, so the row's press position fits the picture
    // unchanged.
    drag->setHotSpot(impl_->pressPosition);
    drag->setMimeData(new ActionMimeData());
    // exec() runs an event loop, and the drag is a child of the row: if the row is deleted
    // meanwhile, the drag goes with it and the guard turns null.
    const QPointer<QDrag> guard(drag);
    drag->exec(Qt::MoveAction);
    // The drop may have moved, or deleted, this row: only the local objects are touched from here.
    if (guard)
        guard->deleteLater();
    event->accept();
}

void ActionView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace Qvx
