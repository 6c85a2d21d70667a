/*
 * Builds the row's widgets, fills them from the layer's data and turns clicks into selection or
 * edits. The constructor runs buildForm and then connectParts; after that updateFromData hands the
 * layer to refresh, which sets name, blending, markers, thumbnails, effect list and properties
 * button in that order. Clicks on a thumbnail travel the other way, to the panel's selection, and
 * come back through onSelectionChanged, which moves the row to the selected zone. selectedZone is
 * the state the parts share: it picks the thumbnail to frame and the stack the effect list shows.
 */
#include "views/src/LayerView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DetachWatcher.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/StyleProperties.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/InstancesInfo.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ActionsStackView.h"
#include "views/src/BlendingEditionGUI.h"
#include "views/src/LayerHoverWidget.h"
#include "views/src/LayerInstancing.h"
#include "views/src/LayerRowThumbnails.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaskOperations.h"
#include "views/src/ViewsLogChannels.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The context is fixed by hand because free functions and Impl_ have no tr() of their own.
// Changing the literal would lose the translations filed under it, and Qt would then show the
// source text.
QString trView(const char* text)
{
    return QCoreApplication::translate("LayerView", text);
}

// Lets a thumbnail button see only presses without modifier or with a modifier of `accepted`; any other press
// is ignored before the button sees it, so Qt hands it on to the parents and the panel's list applies its own
// Ctrl and Shift selection gestures.
class ButtonModifiersFilter : public QObject
{
public:
    // The button is also the Qt parent, so the filter is deleted with it and callers need not keep
    // the pointer.
    ButtonModifiersFilter(QObject* button, Qt::KeyboardModifiers accepted)
        : QObject(button)
        , accepted_(accepted)
    {
        button->installEventFilter(this);
    }

    // Of the last press the button saw.
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends a double click in place of the second press, so it has to be handled as a press
        // too; otherwise a quick second click would act on the modifiers of the first.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        // Reset before the test, so a rejected press leaves no modifiers behind.
        modifiers_ = Qt::NoModifier;
        const Qt::KeyboardModifiers pressed = static_cast<QMouseEvent*>(event)->modifiers();
        // One accepted modifier is enough. With Shift and Alt accepted, Ctrl+Shift passes because
        // Shift overlaps, while Ctrl alone is ignored. With NoModifier accepted nothing can
        // overlap, so a press with a modifier is turned away.
        if (pressed != Qt::NoModifier && !(pressed & accepted_)) {
            event->ignore();
            return true;
        }
        event->accept();
        modifiers_ = pressed;
        return QObject::eventFilter(watched, event);
    }

private:
    Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;
    Qt::KeyboardModifiers accepted_;
};

// Equal minimum and maximum sizes pin the button to 50 by 16 whatever the layout offers, so a
// longer text cannot widen the row.
QToolButton* makeSmallButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumSize(50, 16);
    button->setMaximumSize(50, 16);
    QFont font = button->font();
    font.setPointSize(10);
    button->setFont(font);
    button->setText(text);
    button->setToolTip(tip);
    return button;
}

QFrame* makeMarkerLine(QWidget* parent, const char* name, const QString& tip)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setToolTip(tip);
    return line;
}

// Constructing the layout on the widget installs it as that widget's layout. Qt allows one per
// widget, so call this once for each.
QVBoxLayout* tightColumn(QWidget* on, const char* name)
{
    auto* layout = new QVBoxLayout(on);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A stack shows its marker when it holds an effect beyond its base action.
bool holdsEffects(const Object& stack)
{
    // Validity is tested first, so no presenter is built on a null stack, which counts as holding
    // nothing.
    return stack.isValid() && !StackActionsPresenter(stack).separators().isEmpty();
}

} // namespace

// The plain widget pointers own nothing: Qt's parent chain deletes those widgets with the row.
// Impl_ itself ends the effect list, the blending helper and the watchers.
struct LayerView::Impl_
{
    Impl_(LayerView* row, LayersStackView* panel)
        : row(row)
        , panel(panel)
    {
    }

    // Runs from the row's destructor body, while the form's widgets still exist. The effect list
    // is a child of actionsFrame by then, and deleting it here takes it out of its parent, so Qt
    // does not delete it again. Both QPointers may be null, which delete accepts.
    ~Impl_()
    {
        delete effects.data();
        blending.reset();
        delete detachWatcher.data();
        maskStackWatcher.reset();
        contentStackWatcher.reset();
    }

    // The row's designer-style form; every widget a child of the row.
    void buildForm()
    {
        if (row->objectName().isEmpty())
            row->setObjectName(QStringLiteral("LayerView"));
        row->setWindowTitle(trView("Form"));
        row->resize(765, 379);
        QVBoxLayout* outer = tightColumn(row, "verticalLayout_3");
        layerContent = new QFrame(row);
        layerContent->setObjectName(QStringLiteral("layerContent"));
        outer->addWidget(layerContent);
        auto* contentRow = new QHBoxLayout(layerContent);
        contentRow->setObjectName(QStringLiteral("horizontalLayout_4"));
        contentRow->setSpacing(0);
        contentRow->setContentsMargins(0, 0, 0, 0);
        contentWidget = new QWidget(layerContent);
        contentWidget->setObjectName(QStringLiteral("contentWidget"));
        contentRow->addWidget(contentWidget, 1);
        QVBoxLayout* column = tightColumn(contentWidget, "verticalLayout_2");

        layerWidget = new QWidget(contentWidget);
        layerWidget->setObjectName(QStringLiteral("layerWidget"));
        column->addWidget(layerWidget);
        auto* line = new QHBoxLayout(layerWidget);
        line->setObjectName(QStringLiteral("horizontalLayout"));
        line->setSpacing(0);
        line->setContentsMargins(0, 0, 0, 0);

        contentZone = new QWidget(layerWidget);
        contentZone->setObjectName(QStringLiteral("contentZone"));
        QVBoxLayout* contentColumn = tightColumn(contentZone, "verticalLayout_6");
        contentIcon = new QToolButton(contentZone);
        contentIcon->setObjectName(QStringLiteral("contentIcon"));
        contentColumn->addWidget(contentIcon);
        // A child of the button outside any layout, so it lies over the thumbnail's left edge, 5
        // pixels wide and 13 high. refresh shows it for fill layers alone.
        fillIcon = new QLabel(contentIcon);
        fillIcon->setObjectName(QStringLiteral("fillIcon"));
        fillIcon->setGeometry(0, 0, 5, 13);
        contentEffectsLine = makeMarkerLine(contentZone, "contentEffectsLine", trView("Content effects stack marker"));
        contentColumn->addWidget(contentEffectsLine);
        line->addWidget(contentZone);

        maskZone = new QWidget(layerWidget);
        maskZone->setObjectName(QStringLiteral("maskZone"));
        QVBoxLayout* maskColumn = tightColumn(maskZone, "verticalLayout_4");
        maskIcon = new QToolButton(maskZone);
        maskIcon->setObjectName(QStringLiteral("maskIcon"));
        maskColumn->addWidget(maskIcon);
        maskEffectsLine = makeMarkerLine(maskZone, "maskEffectsLine", trView("Mask effects stack marker"));
        maskColumn->addWidget(maskEffectsLine);
        line->addWidget(maskZone);

        name = new EditLabel(layerWidget);
        name->setObjectName(QStringLiteral("name"));
        line->addWidget(name);
        propertiesButton = new QToolButton(layerWidget);
        propertiesButton->setObjectName(QStringLiteral("layerPropertiesButton"));
        // Stays hidden until refresh finds an instance or an instantiated layer.
        propertiesButton->hide();
        line->addWidget(propertiesButton, 0);
        auto* buttons = new QVBoxLayout();
        buttons->setObjectName(QStringLiteral("verticalLayout"));
        buttons->setSpacing(0);
        blendingMode = makeSmallButton(layerWidget, "blendingMode", QStringLiteral("Norm"), trView("Blending mode"));
        opacity = makeSmallButton(layerWidget, "opacity", QStringLiteral("100"), trView("Opacity"));
        buttons->addWidget(blendingMode);
        buttons->addItem(new QSpacerItem(13, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        buttons->addWidget(opacity);
        // Index 1 is the spacer, between blendingMode at 0 and opacity at 2. It takes the spare
        // height, which keeps one button at the top and the other at the bottom.
        buttons->setStretch(1, 1);
        line->addLayout(buttons, 1);

        effectsGeneralLayout = new QHBoxLayout();
        effectsGeneralLayout->setObjectName(QStringLiteral("effectsGeneralLayout"));
        effectsGeneralLayout->setSpacing(0);
        const QMargins styled = effectsGeneralLayout->contentsMargins();
        effectsGeneralLayout->setContentsMargins(0, 0, styled.right(), styled.bottom());
        // Indents the effect list. The 25 is a starting width that updateEffectList replaces with
        // the position of the selected zone's thumbnail. The layout owns the item; the pointer is
        // kept to resize it.
        effectsSpacer = new QSpacerItem(25, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        effectsGeneralLayout->addItem(effectsSpacer);
        actionsFrame = new QFrame(contentWidget);
        actionsFrame->setObjectName(QStringLiteral("actionsFrame"));
        effectsGeneralLayout->addWidget(actionsFrame, 1);
        actionsLayout = tightColumn(actionsFrame, "actionsLayout");
        column->addLayout(effectsGeneralLayout, 1);
        QMetaObject::connectSlotsByName(row);
    }

    // Needs buildForm to have run, since it dereferences the form's widgets. The lambdas are
    // connected with the row as context object, so Qt drops those connections when the row is
    // destroyed.
    void connectParts()
    {
        propertiesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        QObject::connect(propertiesButton, &QToolButton::pressed, row, [this] { onLayerPropertiesButtonPressed(); });
        hovers = { new HoverWidget(contentIcon), new HoverWidget(maskIcon) };
        QObject::connect(name, &EditLabel::textEditionFinished, row, [this] { onEditNameFinished(); });
        blending = std::make_unique<BlendingEditionGUI>(blendingMode, opacity, row);

        // A plain white picture stands in until the first refresh supplies the layer's thumbnails.
        QPixmap white(thumbnailSize);
        white.fill(Qt::white);
        contentIcon->setIconSize(thumbnailSize);
        contentIcon->setIcon(QIcon(white));
        // Content clicks have no modifier gestures of their own, so modified presses go on to the
        // list.
        new ButtonModifiersFilter(contentIcon, Qt::NoModifier);
        QObject::connect(contentIcon, &QToolButton::clicked, row, [this] { onContentZoneClicked(); });
        maskIcon->setIconSize(thumbnailSize);
        maskIcon->setIcon(QIcon(white));
        // Shift and Alt must reach this button because onMaskZoneClicked gives them a meaning. The
        // pointer is kept since clicked() does not carry modifiers.
        maskFilter = new ButtonModifiersFilter(maskIcon, Qt::ShiftModifier | Qt::AltModifier);
        QObject::connect(maskIcon, &QToolButton::clicked, row, [this] { onMaskZoneClicked(); });
        thumbnails = new LayerRowThumbnails(contentIcon, maskIcon, propertiesButton, panel, row);

        // Without a panel no effect list is created and effects stays null, which is why its users
        // test it first.
        if (panel) {
            QObject::connect(panel, &LayersStackView::currentChannelTypeChanged, row, &LayerView::reloadData);
            QObject::connect(panel, &LayersStackView::selectionChanged, row, [this] { onSelectionChanged(); });
            effects = new ActionsStackView(panel, nullptr);
            connectSignalsByName(effects, row);
            // The list was created without a parent; adding it to the layout makes it a child of
            // actionsFrame.
            actionsLayout->addWidget(effects);
            QObject::connect(
                effects, &ActionsStackView::selectStackRequested, row, [this] { onSelectStackRequested(); });
        }
        // A new edition target changes how the zones are framed, not the pictures, so the
        // thumbnails are not redrawn.
        QObject::connect(K7AppState::instance(), &K7AppState::editionTargetChanged, row,
            [this](const Object&) { updateZoneStates(); });
    }

    // Refresh steps; a data error ends the refresh, what was set before stays.
    void refresh(const Object& layer)
    {
        const LayerPresenter presenter(layer);
        const LayerPresenter::LayerType kind = presenter.layerType();
        // fromStdString decodes UTF-8, the encoding onEditNameFinished writes.
        const QString text = QString::fromStdString(layer.getPrimitive("label").stringValue());
        name->setText(text.isEmpty() ? defaultName(kind) : text);
        blending->setBlending(currentChannelBlending(layer));
        // The member is looked up first because a layer may lack it; a null Object then means "no
        // mask" for the rest of the refresh.
        const Object maskStack = layer.findMember("maskActions") ? layer.getObject("maskActions") : Object();
        maskIcon->setVisible(maskStack.isValid());
        maskEffectsLine->setVisible(maskStack.isValid());
        // Has to come before the thumbnails and the effect list are updated, since both read
        // selectedZone. It is assigned directly because setZone would do those two updates an
        // extra time.
        if (!maskStack.isValid() && selectedZone == MaskZone)
            selectedZone = ContentZone;
        takeStoredIcons();
        refreshThumbnails();
        fillIcon->setVisible(kind == LayerPresenter::Fill);

        const Object contentStack = layer.findMember("actions") ? layer.getObject("actions") : Object();
        // Assigning the new watcher destroys the one on the previous stack. The marker is then set
        // by hand, as the watcher reports later changes and not the present state.
        contentStackWatcher = flatWatcher(contentStack, contentEffectsLine);
        updateStackMarker(contentEffectsLine, contentStack);
        maskStackWatcher = flatWatcher(maskStack, maskEffectsLine);
        updateStackMarker(maskEffectsLine, maskStack);
        updateEffectList();
        if (maskStack.isValid()) {
            if (detachWatcher)
                detachWatcher->deleteLater();
            // The old watcher goes through deleteLater, so it outlives this call even when the
            // refresh was started from its own signal. The QPointer already holds the new one when
            // the old is finally deleted. Without a mask stack the previous watcher is left in
            // place.
            detachWatcher = new DetachWatcher(maskStack);
            QObject::connect(detachWatcher.data(), &DetachWatcher::detached, row,
                [this](const Object& owner, const Object& stack) { onMaskStackDetached(owner, stack); });
        }

        const bool referenceHover = layer.property(QStringLiteral("referenceHover"), 0).toBool();
        const bool broken = layer.property(QStringLiteral("broken"), false).toBool();
        setStyleProperty(layerWidget, "referenceHover", referenceHover);
        // The hover look wins over the broken look: a layer with both flags set gets
        // referenceHover true and broken false, and returns to broken on a refresh without the
        // hover.
        setStyleProperty(layerWidget, "broken", broken && !referenceHover);

        const bool instance = kind == LayerPresenter::Instance;
        // An instance layer is not asked whether it is instantiated, so the two button types
        // exclude each other. For any other layer that is not instantiated, type stays empty and
        // the button is hidden.
        const bool instantiated = !instance && presenter.isInstantiated();
        const QString type = instance ? QStringLiteral("instance")
            : instantiated            ? QStringLiteral("instantiated_layer")
                                      : QString();
        propertiesButton->setVisible(!type.isEmpty());
        setStyleProperty(propertiesButton, "type", type);
        propertiesButton->setToolTip(instance ? trView("Display Instance Layer properties")
                : instantiated                ? trView("Display Instance Source properties")
                                              : QString());
        // The stored flag is tested before the instance graph, so the graph is queried only for
        // instances already flagged. When the graph reports the instance as valid, the row keeps
        // its broken look but the button does not take it.
        setStyleProperty(propertiesButton, "broken", instance && broken && instanceIsBroken(layer));
    }

    // Shown in place of an empty label; refresh does not write it to the layer.
    static QString defaultName(LayerPresenter::LayerType kind)
    {
        switch (kind) {
        case LayerPresenter::Paint:
            return trView("Layer");
        case LayerPresenter::Fill:
            return trView("Fill Layer");
        case LayerPresenter::Folder:
            return trView("Folder");
        case LayerPresenter::Instance:
            return trView("Instance");
        default:
            return trView("Unnamed");
        }
    }

    // The layer's entry of "perChannelBlending" for the panel's channel; null when none matches.
    Struct currentChannelBlending(const Object& layer) const
    {
        if (!panel || !layer.findMember("perChannelBlending"))
            return Struct();
        // Compared as a whole value, not bit by bit: with the panel on channel 4, an entry holding
        // 4 matches and one holding 6 does not. The first match wins.
        const uint32_t channel = static_cast<uint32_t>(panel->currentChannelType());
        for (std::size_t i = 0; i < layer.arraySize("perChannelBlending"); ++i) {
            const Struct entry = layer.getStructAt("perChannelBlending", static_cast<int32_t>(i));
            if (entry.getPrimitive("channelTypes").uint32Value() == channel)
                return entry;
        }
        return Struct();
    }

    // Only the instance graph knows whether the reference really is broken.
    static bool instanceIsBroken(const Object& layer)
    {
        // Null when the layer is of another type. That, like a missing graph, gives "not broken".
        const auto* typed = layer.as<PaintData::DataLayerInstance>();
        const PaintData::InstancesInfo* info = typed ? updatedInstancesInfo(layer) : nullptr;
        return info && info->instanceStatus(*typed) != PaintData::InstancesInfo::InstanceStatus::Valid;
    }

    // A first effect, or the last one going, changes the marker without a row refresh.
    std::unique_ptr<ObjectWatcher> flatWatcher(const Object& stack, QFrame* marker)
    {
        // A null watcher is a valid result: assigned in refresh, it ends the watch on a stack the
        // layer no longer has.
        if (!stack.isValid())
            return nullptr;
        auto watcher = std::make_unique<ObjectWatcher>(stack, false);
        // The lambda keeps its own stack handle. The watcher is the sender, so destroying it ends
        // the connection and an outdated stack can no longer change the marker.
        QObject::connect(watcher.get(), &ObjectWatcher::dataChanged, row,
            [this, stack, marker] { updateStackMarker(marker, stack); });
        return watcher;
    }

    // Called from refresh and from the watchers' signals. The error is caught here because an
    // exception must not pass through Qt's signal delivery; it also lets refresh go on with its
    // later steps. On an error the marker keeps its last look, since holdsEffects throws before
    // the property is set.
    void updateStackMarker(QFrame* marker, const Object& stack)
    {
        try {
            setStyleProperty(marker, "hasChildren", holdsEffects(stack));
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
    }

    // Any zone other than MaskZone reads the content stack. A null layer or a missing member gives
    // a null Object, while a read error is thrown to the caller.
    Object zoneStack(const Object& layer, int zone) const
    {
        if (!layer.isValid())
            return Object();
        const char* member = zone == MaskZone ? "maskActions" : "actions";
        return layer.findMember(member) ? layer.getObject(member) : Object();
    }

    // The effect list shows the selected zone's stack and starts under that zone's thumbnail.
    void updateEffectList()
    {
        if (!effects)
            return;
        // Stays null when the read fails, so the list is given no stack rather than left on the
        // previous one.
        Object stack;
        try {
            stack = zoneStack(row->data(), selectedZone);
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
        effects->setData(stack);
        // The layout of a hidden row may not be settled, so thumbnail positions are not read yet;
        // showEvent calls this again.
        if (row->isHidden())
            return;
        QToolButton* icon = selectedZone == MaskZone ? maskIcon : contentIcon;
        // The x is taken relative to contentWidget, which also holds the effect list. If the mask
        // button sits 30 pixels in, the spacer becomes 30 wide and the list starts below that
        // button.
        effectsSpacer->changeSize(
            icon->mapTo(contentWidget, QPoint()).x(), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        // A layout does not notice changeSize on a spacer by itself; without this the old indent
        // would stay.
        effectsGeneralLayout->invalidate();
    }

    // Moves the row's own zone and leaves the panel's selection alone. The early return spares a
    // redraw when a selection change confirms the current zone.
    void setZone(int zone)
    {
        if (zone == selectedZone)
            return;
        selectedZone = zone;
        refreshThumbnails();
        updateEffectList();
    }

    // The row asks for the change and does not write the label itself. The text goes out as UTF-8
    // bytes, matching what refresh decodes.
    void onEditNameFinished()
    {
        emit row->set_object_primitive_requested(
            row->data(), QStringLiteral("label"), Primitive(PaintData::ByteArray(name->text().toUtf8().toStdString())));
    }

    // Hiding writes to this layer alone, while showing climbs through the folders around it,
    // because a layer in a hidden folder would stay out of sight.
    void onEnableStateChanged(bool enable, DataModifier* modifier)
    {
        DataModifier own(K7AppState::instance()->undoStack());
        DataModifier* used = modifier ? modifier : &own;
        used->startMacro(trView("Show/Hide layer"));
        // Ends the macro on the early return and after an error too, so the undo stack is not left
        // inside an open one. Declared after `own`, it runs before that modifier is destroyed.
        auto close = qScopeGuard([used] { used->endMacro(); });
        try {
            if (!enable) {
                used->setPrimitive(row->data(), QStringLiteral("enabled"), Primitive(false));
                return;
            }
            // Layers already enabled are skipped, so the macro holds real changes only. For a
            // hidden layer in hidden folder B inside visible folder A, it writes the layer and B,
            // passes A and stops when no enclosing layer is left.
            for (Object layer = row->data(); layer.isValid(); layer = enclosingLayer(layer.parent())) {
                if (!layer.getPrimitive("enabled").boolValue())
                    used->setPrimitive(layer, QStringLiteral("enabled"), Primitive(true));
            }
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
    }

    // Object and zone must both match: a row selected by its mask is not selected in its content
    // zone. False without a panel, so a true result also proves that panel is set.
    bool isSelectedIn(int zone) const
    {
        return panel && panel->selectedItems().contains(SelectionItem(row->data(), zone));
    }

    // selectedZone is not touched here; it follows when the panel announces the new selection.
    void onContentZoneClicked()
    {
        if (panel)
            panel->selectItem(SelectionItem(row->data(), ContentZone), 2);
    }

    void onMaskZoneClicked()
    {
        const Qt::KeyboardModifiers modifiers = maskFilter->modifiers();
        const Object layer = row->data();
        if (!panel)
            return;
        // Shift is tested first and returns: the mask is switched on or off, the selection stays
        // as it is, and Shift+Alt behaves like Shift.
        if (modifiers & Qt::ShiftModifier) {
            setMaskEnabled(layer, panel, !LayerPresenter(layer).maskEnabled());
            return;
        }
        panel->selectItem(SelectionItem(layer, MaskZone), 2);
        // Alt adds to a plain click: the mask is selected first, then the request to display it is
        // posted.
        if (modifiers & Qt::AltModifier) {
            const DisplayLayerMaskEvent event;
            K7AppState::instance()->postEvent(&event);
        }
    }

    // Reads the layer's kind again instead of relying on the button being visible, since the
    // button reflects the last refresh.
    void onLayerPropertiesButtonPressed()
    {
        const LayerPresenter layer(row->data());
        if (layer.layerType() == LayerPresenter::Instance || layer.isInstantiated())
            K7AppState::instance()->setEditionTarget(row->data());
    }

    void onLayerClicked(const QMouseEvent* event)
    {
        // A row not selected in its current zone is left alone, as its zone will follow the
        // panel's selection.
        if (!event || !isSelectedIn(selectedZone))
            return;
        // The press is in row coordinates while the zones sit deeper in the form, so each
        // rectangle is mapped to the row first. A press outside both zones, on the name for
        // instance, changes nothing.
        const auto hits = [this, event](QWidget* zone) {
            return zone->isVisible() && QRect(zone->mapTo(row, QPoint()), zone->size()).contains(event->pos());
        };
        if (hits(maskZone))
            setZone(MaskZone);
        else if (hits(contentZone))
            setZone(ContentZone);
    }

    // Runs in every row that has a panel at each selection change, hence the redraw even when this
    // layer is not among the items: it may just have lost its frame.
    void onSelectionChanged()
    {
        const Object layer = row->data();
        if (!layer.isValid() || !panel)
            return;
        const QVector<SelectionItem> items = panel->selectedItems();
        refreshThumbnails();
        // The first entry for this layer decides the zone.
        for (const SelectionItem& item : items) {
            if (item.object == layer) {
                setZone(item.zone);
                break;
            }
        }
        // What follows handles a selected effect, judged by the first item. Such an item is not a
        // layer, so the loop above did not match it.
        if (items.isEmpty() || !ToolPresenter(items.front().object).isValid())
            return;
        try {
            const Object effectStack = items.front().object.parent();
            const int other = selectedZone == MaskZone ? ContentZone : MaskZone;
            const Object otherStack = zoneStack(layer, other);
            // Switches when the effect sits in the stack not shown. With zone 0 shown and an
            // effect of the mask stack selected, other is 1, the stacks match and the row moves to
            // zone 1. An effect in the shown stack needs no switch.
            if (otherStack.isValid() && otherStack == effectStack)
                setZone(other);
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
    }

    void onSelectStackRequested()
    {
        if (!panel || !effects)
            return;
        try {
            const Object layer = row->data();
            const Object shown = effects->data();
            const Object mask = zoneStack(layer, MaskZone);
            // The zone is taken from the stack the list really shows, not from selectedZone. The
            // validity test keeps a missing mask from matching an empty list, which falls to the
            // content zone.
            const int zone = mask.isValid() && mask == shown ? MaskZone : ContentZone;
            panel->selectForContextMenu(SelectionItem(layer, zone));
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
    }

    void onMaskStackDetached(const Object& layer, const Object&)
    {
        // Asked of the layer as it is now: the detached stack may already have been replaced by
        // another, and then the mask zone stays in use.
        const bool hasMask = zoneStack(layer, MaskZone).isValid();
        // A selected mask zone is selected again through the panel, so the selection does not keep
        // a mask that is gone. Otherwise only the row's own zone falls back to content.
        if (isSelectedIn(MaskZone)) {
            panel->selectItem(SelectionItem(layer, hasMask ? MaskZone : ContentZone), 2);
            return;
        }
        if (selectedZone == MaskZone && !hasMask)
            setZone(ContentZone);
    }

    // Turns a point of the row into the kind of context menu. Points on the name, the buttons or
    // empty space give Generic.
    LayersStackView::MenuRole menuRoleAt(const QPoint& at) const
    {
        QWidget* child = layerContent->childAt(layerContent->mapFrom(row, at));
        if (!child)
            return LayerActions::Generic;
        // childAt returns the deepest widget, such as the thumbnail button, so its ancestors are
        // checked as well. The equality covers the zone itself, which isAncestorOf does not count.
        const auto inside = [child](QWidget* zone) { return child == zone || zone->isAncestorOf(child); };
        if (inside(contentZone)) {
            switch (LayerPresenter(row->data()).layerType()) {
            case LayerPresenter::Folder:
                return LayerActions::Folder;
            case LayerPresenter::Instance:
                return LayerActions::Instance;
            default:
                return LayerActions::LayerContent;
            }
        }
        if (inside(maskZone))
            return LayerActions::LayerMask;
        if (inside(actionsFrame))
            return LayerActions::EffectRow;
        return LayerActions::Generic;
    }

    // The thumbnails and zone frames are drawn by their own code; these are the points the row calls them at.
    void takeStoredIcons()
    {
        // The sizes and the layer are handed over before takeIcons is called. refresh is the one
        // caller, so a changed size needs a reload to take effect.
        thumbnails->setThumbnailSize(thumbnailSize);
        thumbnails->setTooltipPreviewSize(tooltipSize);
        thumbnails->setLayer(row->data());
        thumbnails->takeIcons();
    }
    void refreshThumbnails()
    {
        // The zone goes in before the drawing and the overlays are repolished last, as they read
        // the states set here.
        thumbnails->setSelectedZone(selectedZone);
        thumbnails->refreshThumbnails();
        repolishHovers();
    }
    void updateZoneStates()
    {
        thumbnails->setSelectedZone(selectedZone);
        repolishHovers();
    }
    // The overlays' selectors read the buttons' states.
    void repolishHovers()
    {
        for (HoverWidget* hover : hovers)
            repolishWidget(hover);
    }

    LayerView* row = nullptr;
    // Null for a row outside a panel; each use checks it or follows a check.
    LayersStackView* panel = nullptr;

    QFrame* layerContent = nullptr;
    QWidget* contentWidget = nullptr;
    QWidget* layerWidget = nullptr;
    QWidget* contentZone = nullptr;
    QToolButton* contentIcon = nullptr;
    QLabel* fillIcon = nullptr;
    QFrame* contentEffectsLine = nullptr;
    QWidget* maskZone = nullptr;
    QToolButton* maskIcon = nullptr;
    QFrame* maskEffectsLine = nullptr;
    EditLabel* name = nullptr;
    QToolButton* propertiesButton = nullptr;
    QToolButton* blendingMode = nullptr;
    QToolButton* opacity = nullptr;
    QHBoxLayout* effectsGeneralLayout = nullptr;
    QSpacerItem* effectsSpacer = nullptr;
    QFrame* actionsFrame = nullptr;
    QVBoxLayout* actionsLayout = nullptr;

    QSize tooltipSize { 128, 128 };
    QSize thumbnailSize { 24, 24 };
    // Not range checked when set; a value other than MaskZone is treated as content.
    int selectedZone = ContentZone;
    // Owned by maskIcon.
    ButtonModifiersFilter* maskFilter = nullptr;
    QList<HoverWidget*> hovers;
    LayerRowThumbnails* thumbnails = nullptr;
    std::unique_ptr<ObjectWatcher> contentStackWatcher;
    std::unique_ptr<ObjectWatcher> maskStackWatcher;
    // A QPointer, because the watcher is deleted through the event loop or by the destructor.
    QPointer<DetachWatcher> detachWatcher;
    std::unique_ptr<BlendingEditionGUI> blending;
    QPointer<ActionsStackView> effects;
};

LayerView::LayerView(LayersStackView* panel)
    : AbstractDataView(panel)
    , impl_(std::make_unique<Impl_>(this, panel))
{
    impl_->buildForm();
    impl_->connectParts();
}

// Defined here because the unique_ptr needs the complete Impl_. The explicit reset runs the
// clean-up before the base class and its child widgets are torn down.
LayerView::~LayerView()
{
    impl_.reset();
}

QSize LayerView::tooltipPreviewSize() const
{
    return impl_->tooltipSize;
}

// The size reaches the thumbnails through the refresh that the reload brings.
void LayerView::setTooltipPreviewSize(const QSize& size)
{
    impl_->tooltipSize = size;
    reloadData();
}

QSize LayerView::thumbnailPreviewSize() const
{
    return impl_->thumbnailSize;
}

void LayerView::setThumbnailPreviewSize(const QSize& size)
{
    impl_->thumbnailSize = size;
    reloadData();
}

int LayerView::selectedZone() const
{
    return impl_->selectedZone;
}

void LayerView::setSelectedZone(int zone)
{
    impl_->setZone(zone);
}

QWidget* LayerView::layerWidget() const
{
    return impl_->layerWidget;
}

void LayerView::onLayerClicked(const QMouseEvent* event)
{
    impl_->onLayerClicked(event);
}

void LayerView::onEnableStateChanged(bool enable, DataModifier* modifier)
{
    impl_->onEnableStateChanged(enable, modifier);
}

// Keeps data errors away from the base class; a row refreshed halfway shows new values up to the
// failed step and older ones after it.
void LayerView::updateFromData(const Object& object)
{
    try {
        impl_->refresh(object);
    } catch (const DataException& error) {
        logCaught(kLayerViewLog, __FILE__, __LINE__, error);
    }
}

// Resets nothing, so the widgets keep what the last refresh set.
void LayerView::clearData() {}

int LayerView::watchMode() const
{
    return 1;
}

void LayerView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even without a panel, so Qt does not pass the event on to the parents and bring up
    // a second menu.
    event->accept();
    const LayersStackView::MenuRole role = impl_->menuRoleAt(event->pos());
    if (impl_->panel)
        impl_->panel->onContextMenuRequested(event->globalPos(), role);
}

// Repeats the update that a hidden row cut short, now that the thumbnail's position can be read
// for the indent.
void LayerView::showEvent(QShowEvent* event)
{
    AbstractDataView::showEvent(event);
    impl_->updateEffectList();
}

} // namespace Qvx
