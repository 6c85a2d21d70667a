/*
 * Edits one output map of an export preset: its path, the source of each channel and its place in
 * the list. A channel slot turns a dropped input map into edit requests grouped in a macro. When
 * the map's data arrives through `updateFromData`, `updateChannels` deletes the slots and builds
 * new ones to fit the channel count; the actions in the slot menus are therefore queued. The grip
 * starts a drag of the whole map that carries its uid, and the view it is dropped on emits
 * `moveMapRequested`.
 */
#include "export/src/PresetMapView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/WidgetCoordinator.h"
#include "export/src/ExportConstants.h"
#include "export/src/MapID.h"
#include "export/src/MapIDColor.h"
#include "export/src/MapIDMimeData.h"
#include "k7widgets/src/ImageHelpers.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"
#include "utils/src/SignalConnections.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Qvx {

namespace {

QString trMap(const char* text)
{
    return QCoreApplication::translate("PresetMapView", text);
}

// Mime format of a dragged output map, whose data is the map's uid in decimal. `startDrag` writes
// it and the drag handlers of PresetMapView read it.
const char* const kMapExportFormat = "mapExport";
// Components 0 to 4 are red, green, blue, alpha and gray. 5 exists only in the menu and on the
// button, for three channels at once; `RGBChannelWidget::dropMapId` turns it into 0, 1 and 2
// before anything is stored.
constexpr int kAllColourComponents = 5;

void logDataError(int line, const DataException& error)
{
    logDebugError(ExportChannel::PresetMapView).noquote()
        << QStringLiteral("presetmapview:%1").arg(line) << QString::fromUtf8(error.what());
}

MapID channelSource(const Struct& channel)
{
    return MapID(channel.getPrimitive("mapIdType").enumValue().value,
        QByteArray::fromStdString(channel.getPrimitive("mapId").stringValue()));
}

int channelComponent(const Struct& channel)
{
    return channel.getPrimitive("channelSrc").enumValue().value;
}

// The three colour channels come from one source, as its red, green and blue.
bool hasRgbOfOneSource(const Object& map)
{
    try {
        const Struct r = map.getStructAt("channels", 0), g = map.getStructAt("channels", 1),
                     b = map.getStructAt("channels", 2);
        // Comparing red with green and green with blue settles all three. Components 0, 1, 2 of
        // one source pass; 0, 2, 1 don't.
        return channelSource(r) == channelSource(g) && channelSource(g) == channelSource(b) && channelComponent(r) == 0
            && channelComponent(g) == 1 && channelComponent(b) == 2;
    } catch (const DataException& error) {
        logDataError(__LINE__, error);
        // A map that can't be read counts as not collapsible, so the editor shows its channels one
        // by one.
        return false;
    }
}

// The three colour channels take one and the same component of one source.
bool hasSameComponentOfOneSource(const Object& map)
{
    try {
        const Struct r = map.getStructAt("channels", 0), g = map.getStructAt("channels", 1),
                     b = map.getStructAt("channels", 2);
        // Passes for 4, 4, 4 of one source and also for three equal constants, such as clearing
        // the RGB slot leaves behind.
        return channelSource(r) == channelSource(g) && channelSource(g) == channelSource(b)
            && channelComponent(r) == channelComponent(g) && channelComponent(g) == channelComponent(b);
    } catch (const DataException& error) {
        logDataError(__LINE__, error);
        return false;
    }
}

// The button of a channel slot: its label, and under it a bar in the colour of the component taken, over the
// colour of the source map.
class ChannelButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QColor redChannel MEMBER redChannel WRITE setRedChannel)
    Q_PROPERTY(QColor greenChannel MEMBER greenChannel WRITE setGreenChannel)
    Q_PROPERTY(QColor blueChannel MEMBER blueChannel WRITE setBlueChannel)
    Q_PROPERTY(QColor grayChannel MEMBER grayChannel WRITE setGrayChannel)
    Q_PROPERTY(QColor alphaChannel MEMBER alphaChannel WRITE setAlphaChannel)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor WRITE setShadowColor)
public:
    // `label` is not set as the button's text, so the base class paints no text and `paintEvent`
    // can place the label itself.
    ChannelButton(const QString& text, QWidget* parent)
        : QToolButton(parent)
        , label(text)
    {
    }
    // The colours are Qt properties so that a style sheet can set them with `qproperty-`; each
    // setter repaints through `set`.
    void setRedChannel(const QColor& c) { set(redChannel, c); }
    void setGreenChannel(const QColor& c) { set(greenChannel, c); }
    void setBlueChannel(const QColor& c) { set(blueChannel, c); }
    void setGrayChannel(const QColor& c) { set(grayChannel, c); }
    void setAlphaChannel(const QColor& c) { set(alphaChannel, c); }
    void setShadowColor(const QColor& c) { set(shadowColor, c); }

    QString label;
    int component = 0;
    bool used = false;
    QColor redChannel = Qt::red, greenChannel = Qt::green, blueChannel = Qt::blue, grayChannel = Qt::gray,
           alphaChannel = Qt::black, shadowColor = Qt::black;
    QColor usedColor;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        QPainter painter(this);
        // The area is 4 narrower and 2 shorter than the button. Moved by 2 and 1 it leaves a
        // margin of 2 left and right and of 1 above and below.
        QRect r = rect().adjusted(0, 0, -4, -2);
        r.moveTo(0, 0);
        painter.translate(2, 1);
        if (used) {
            QColor fill = usedColor;
            fill.setAlpha(80);
            painter.setPen(Qt::NoPen);
            painter.fillRect(r, fill);
        }
        painter.setPen(palette().color(QPalette::ButtonText));
        // A used slot keeps its lower half free for the component bar.
        const QRect textRect = used ? QRect(r.x(), r.y(), r.width(), r.height() / 2) : r;
        painter.drawText(textRect, Qt::AlignCenter, label);
        if (!used)
            return;
        painter.setPen(Qt::NoPen);
        // Translations add up: with the 2, 1 from above the bar starts at 6, 23. The shadow is
        // drawn there and the colour one pixel higher, so that one row of shadow stays visible
        // below it.
        painter.translate(4, 22);
        const QRect bar(0, 0, 24, 2);
        painter.fillRect(bar, shadowColor);
        painter.translate(0, -1);
        switch (component) {
        case 0:
            painter.fillRect(bar, redChannel);
            break;
        case 1:
            painter.fillRect(bar, greenChannel);
            break;
        case 2:
            painter.fillRect(bar, blueChannel);
            break;
        case 4:
            painter.fillRect(bar, grayChannel);
            break;
        case 3:
            painter.drawImage(bar, checkerboardImage(8, 1, Qt::white, alphaChannel));
            break;
        case kAllColourComponents:
            // Three parts of 8 pixels fill the 24 of the bar.
            painter.fillRect(QRect(0, 0, 8, 2), redChannel);
            painter.fillRect(QRect(8, 0, 8, 2), greenChannel);
            painter.fillRect(QRect(16, 0, 8, 2), blueChannel);
            break;
        default:
            break;
        }
    }

private:
    void set(QColor& field, const QColor& value)
    {
        field = value;
        update();
    }
};

// A slot of one or more destination channels of the map; a dropped input map fills it.
class AbstractChannelWidget : public AbstractDataView
{
    Q_OBJECT
public:
    // The button and its menu have to exist before `addAction`, because that call reaches
    // `actionEvent` at once, which puts the action into the menu.
    AbstractChannelWidget(const QString& label, QWidget* parent)
        : AbstractDataView(parent)
    {
        setAcceptDrops(true);
        button = new ChannelButton(label, this);
        button->setObjectName(QStringLiteral("channelButton"));
        button->setMenu(new QMenu(button));
        button->setPopupMode(QToolButton::InstantPopup);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(button);
        auto* clear = new QAction(trMap("Clear channel"), this);
        clear->setObjectName(QStringLiteral("clearChannel"));
        // Queued because clearing changes the map, and the update that follows may delete this
        // slot while its menu is still handling the click.
        connect(clear, &QAction::triggered, this, &AbstractChannelWidget::onClearChannel_, Qt::QueuedConnection);
        addAction(clear);
    }

    // Returns true when the input map was taken over. False, as when the user closes the component
    // menu, makes `dropEvent` ignore the drop.
    virtual bool dropMapId(const MapIDMimeData* payload, const QPoint& globalPosition) = 0;

    // One grouped change of the channel at `index`. The macro closes on every path: one left open would hold
    // every later edit of the editor back, unsaved.
    void setChannel(int index, const MapID& source, int component)
    {
        emit startMacro(QString());
        try {
            // `channelSource` reads type and id back as one MapID, so a channel with only one of
            // them changed would name another source. That is why the requests travel together.
            const Struct channel = data().getStructAt("channels", index);
            emit set_struct_primitive_requested(
                channel, QStringLiteral("mapIdType"), Primitive(PaintData::EnumBase(source.type())));
            emit set_struct_primitive_requested(
                channel, QStringLiteral("mapId"), Primitive(source.toStoredBytes().toStdString()));
            emit set_struct_primitive_requested(
                channel, QStringLiteral("channelSrc"), Primitive(PaintData::EnumBase(component)));
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
        emit endMacro();
    }

    // A constant source counts as unused: the tooltip shows its label alone, and the button has
    // neither tint nor bar. Any other source adds the component in brackets, such as (Red).
    void showSource(const MapID& source, int component)
    {
        QString text = source.label();
        const bool used = source.type() != MapIdType::Constant;
        if (used)
            text += QStringLiteral(" (%1)").arg(componentLabel(component));
        setToolTip(text);
        button->component = component;
        button->usedColor = MapIDColor::instance()->colorFor(source);
        button->used = used;
        // The field steers `paintEvent`; this property is there for the style.
        setStyleProperty(button, "used", used);
        button->update();
    }

    ChannelButton* button = nullptr;

public slots:
    virtual void onClearChannel_() = 0;

protected:
    void clearData() override { }
    int watchMode() const override { return 0; }
    // Actions added to the slot show up in the button's menu, both the slot's own clear action and
    // the split action that `updateChannels` adds.
    void actionEvent(QActionEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded)
            button->menu()->addAction(event->action());
        else if (event->type() == QEvent::ActionRemoved)
            button->menu()->removeAction(event->action());
        AbstractDataView::actionEvent(event);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Qt hands over the original payload object only for drags within the same process, so a
        // drag from another program fails the cast. An event not accepted here goes on to the
        // parent, where PresetMapView can take a dragged output map.
        if (qobject_cast<const MapIDMimeData*>(event->mimeData()))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (qobject_cast<const MapIDMimeData*>(event->mimeData()))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const auto* payload = qobject_cast<const MapIDMimeData*>(event->mimeData());
        // The global position is where the component menu opens, under the pointer.
        if (payload && dropMapId(payload, mapToGlobal(event->pos())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

// One destination channel.
class ChannelWidget : public AbstractChannelWidget
{
    Q_OBJECT
public:
    // `index` is the channel's place in the map, `constant` the value that clearing writes: 0 for
    // colour and gray, 1 for alpha.
    ChannelWidget(const QString& label, int index, int constant, QWidget* parent)
        : AbstractChannelWidget(label, parent)
        , index_(index)
        , constant_(constant)
    {
    }
    bool dropMapId(const MapIDMimeData* payload, const QPoint& globalPosition) override
    {
        // RGB isn't offered for a single channel, so the result is 0 to 4 and can be stored as it
        // is.
        const QVariant component = chooseSourceComponent(this, payload->mapId(), false, globalPosition);
        if (!component.isValid())
            return false;
        setChannel(index_, payload->mapId(), component.toInt());
        return true;
    }
    void onClearChannel_() override { setChannel(index_, MapID(MapIdType::Constant, unsigned(constant_)), 0); }

protected:
    void updateFromData(const Object& map) override
    {
        try {
            const Struct channel = map.getStructAt("channels", index_);
            showSource(channelSource(channel), channelComponent(channel));
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }

private:
    int index_;
    int constant_;
};

// The three colour channels as one slot.
class RGBChannelWidget : public AbstractChannelWidget
{
    Q_OBJECT
public:
    explicit RGBChannelWidget(QWidget* parent)
        : AbstractChannelWidget(trMap("RGB"), parent)
    {
    }
    bool dropMapId(const MapIDMimeData* payload, const QPoint& globalPosition) override
    {
        const QVariant chosen = chooseSourceComponent(this, payload->mapId(), true, globalPosition);
        if (!chosen.isValid())
            return false;
        const int component = chosen.toInt();
        // The outer macro joins the three channel changes into one. RGB gives the components 0, 1,
        // 2 and gray gives 4, 4, 4; both results can still be shown as one slot.
        emit startMacro(QString());
        for (int i = 0; i < 3; ++i)
            setChannel(i, payload->mapId(), component == kAllColourComponents ? i : component);
        emit endMacro();
        return true;
    }
    void onClearChannel_() override
    {
        emit startMacro(QString());
        for (int i = 0; i < 3; ++i)
            setChannel(i, MapID(MapIdType::Constant, 0u), 0);
        emit endMacro();
    }

protected:
    void updateFromData(const Object& map) override
    {
        try {
            // Channel 0 speaks for all three, since `updateChannels` makes this slot only when
            // they share one source. If their components differ, they are red, green and blue in
            // order and are shown as RGB.
            const Struct channel = map.getStructAt("channels", 0);
            showSource(channelSource(channel),
                hasSameComponentOfOneSource(map) ? channelComponent(channel) : kAllColourComponents);
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }
};

} // namespace

QString componentLabel(int component)
{
    switch (component) {
    case 0:
        return trMap("Red");
    case 1:
        return trMap("Green");
    case 2:
        return trMap("Blue");
    case 3:
        return trMap("Alpha");
    case 4:
        return trMap("Grayscale");
    case kAllColourComponents:
        return trMap("RGB");
    default:
        return {};
    }
}

// Asks which component of `source` to take and blocks until the menu closes. A dismissed menu
// gives an invalid variant, which callers must test before `toInt`: that would turn it into 0,
// which is red.
QVariant chooseSourceComponent(QWidget* parent, const MapID& source, bool allowRgb, const QPoint& globalPosition)
{
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("sourceMenu"));
    auto* title = new QLabel(trMap("From %1").arg(source.label()), &menu);
    title->setObjectName(QStringLiteral("menuTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* titleAction = new QWidgetAction(&menu);
    titleAction->setDefaultWidget(title);
    menu.addAction(titleAction);
    // A source with a single channel leaves only gray and alpha to choose.
    const bool single = source.isSingleChannel();
    auto entry = [&menu](const char* text, int component) { menu.addAction(trMap(text))->setData(component); };
    if (allowRgb && !single)
        entry("RGB Channels", kAllColourComponents);
    entry("Gray Channel", 4);
    if (!single) {
        entry("R Channel", 0);
        entry("G Channel", 1);
        entry("B Channel", 2);
    }
    entry("A Channel", 3);
    const QAction* chosen = menu.exec(globalPosition);
    // The data is copied out before the local menu deletes its actions.
    return chosen ? chosen->data() : QVariant();
}

// Builds the row of widgets and owns the split action, which stays while the slots come and go:
// its checked state is where split or collapsed is remembered.
class PresetMapView::Impl_ : public QObject
{
    Q_OBJECT
public:
    explicit Impl_(PresetMapView* view)
        : view_(view)
    {
        split = new QAction(trMap("Split/Collapse RGB"), this);
        split->setObjectName(QStringLiteral("splitAction"));
        split->setCheckable(true);
        split->setChecked(false);

        view->setObjectName(QStringLiteral("PresetMapView"));
        view->resize(769, 103);
        view->setWindowTitle(trMap("Export document..."));
        auto* layout = new QHBoxLayout(view);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        grip = new QLabel(view);
        grip->setObjectName(QStringLiteral("grip"));
        grip->setMinimumWidth(16);
        grip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        pathEditor = new QLineEdit(view);
        pathEditor->setObjectName(QStringLiteral("pathEditor"));
        pathEditor->setMinimumWidth(100);
        auto* placeHolders = new QToolButton(view);
        placeHolders->setObjectName(QStringLiteral("placeHoldersButton"));
        placeHolders->setText(QStringLiteral("$"));
        placeHolders->setToolTip(trMap("Add expressions in the path that will be replaced during export"));
        placeHolders->setPopupMode(QToolButton::InstantPopup);
        auto* buttonZone = new QWidget(view);
        buttonZone->setObjectName(QStringLiteral("buttonZone"));
        buttonZone->setMinimumWidth(140);
        auto* zoneLayout = new QHBoxLayout(buttonZone);
        zoneLayout->setSpacing(0);
        zoneLayout->setContentsMargins(0, 0, 0, 0);
        mappingLayout = new QHBoxLayout;
        zoneLayout->addLayout(mappingLayout);
        zoneLayout->addSpacerItem(new QSpacerItem(135, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        auto* duplicate = new QToolButton(view);
        duplicate->setObjectName(QStringLiteral("duplicateButton"));
        auto* remove = new QToolButton(view);
        remove->setObjectName(QStringLiteral("removeButton"));
        buttons->addWidget(duplicate);
        buttons->addWidget(remove);
        layout->addWidget(grip);
        layout->addWidget(pathEditor, 1);
        layout->addWidget(placeHolders);
        layout->addWidget(buttonZone);
        layout->addLayout(buttons);

        pathEditor->setValidator(new QRegularExpressionValidator(allowedCharactersRegex(1), pathEditor));
        // Ties the `path` of the map to the line edit. The first function reads the text to show
        // and rejects a path that is no byte array; the second turns edited text into an edit
        // request of the view.
        view->addListener(new WidgetCoordinator(
            view,
            [](const Object& map) {
                if (map.getPrimitive("path").type() != PaintData::DataType_ByteArray)
                    throw DataException("DataPrimitive: type mismatch");
                return byteArrayToQString(
                    QVariant::fromValue<PaintData::ByteArray>(map.getPrimitive("path").stringValue()));
            },
            [](AbstractDataView* target, const Object& map, QVariant text) {
                if (map.isValid())
                    emit target->set_object_primitive_requested(
                        map, QStringLiteral("path"), Primitive(qStringToByteArray(text).value<PaintData::ByteArray>()));
            },
            pathEditor));
        connect(duplicate, &QToolButton::pressed, view, &PresetMapView::duplicateRequested);
        connect(remove, &QToolButton::pressed, view, &PresetMapView::removeRequested);
        auto* menu = new QMenu(placeHolders);
        // Not translated, because the text of the action itself is put into the path.
        for (const char* placeholder : { "$project", "$mesh", "$textureSet" })
            menu->addAction(QString::fromLatin1(placeholder));
        placeHolders->setMenu(menu);
        connect(placeHolders, &QToolButton::triggered, this, &Impl_::onPlaceHoldersButtonTriggered);
        // `triggered` comes from the user's click, not from `setChecked`. Queued because
        // `updateChannels` deletes the slot whose menu holds the clicked action.
        connect(split, &QAction::triggered, this, &Impl_::updateChannels, Qt::QueuedConnection);
        grip->installEventFilter(this);
    }

public slots:
    // Replaces all slots by new ones that fit the map. A failed count is logged and treated as 0
    // channels.
    void updateChannels()
    {
        const Object map = view_->data();
        int n = 0;
        try {
            n = int(map.arraySize("channels"));
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
        // 1 channel gives Gr; 2 give Gr and A; 3 give the colours; 4 give the colours and A.
        const bool hasRgb = n >= 3, hasAlpha = n == 2 || n == 4;
        qDeleteAll(slots_);
        slots_.clear();
        QList<AbstractChannelWidget*> created;
        if (hasRgb) {
            const bool canCollapse = hasRgbOfOneSource(map) || hasSameComponentOfOneSource(map);
            split->setEnabled(canCollapse);
            // Channels that can't be shown as one force the split state. It stays on when they
            // match again, until the user or `setSplit` turns it off.
            if (!canCollapse && !split->isChecked()) {
                const QSignalBlocker blocker(split);
                split->setChecked(true);
            }
            if (split->isChecked()) {
                const char* labels[] = { QT_TRANSLATE_NOOP("PresetMapView", "R"),
                    QT_TRANSLATE_NOOP("PresetMapView", "G"), QT_TRANSLATE_NOOP("PresetMapView", "B") };
                for (int i = 0; i < 3; ++i)
                    created << new ChannelWidget(trMap(labels[i]), i, 0, view_);
            } else {
                created << new RGBChannelWidget(view_);
            }
            for (AbstractChannelWidget* slot : created)
                slot->addAction(split);
        } else {
            created << new ChannelWidget(trMap("Gr"), 0, 0, view_);
        }
        // Alpha follows the colours at index 3 or the gray channel at index 1.
        if (hasAlpha)
            created << new ChannelWidget(trMap("A"), hasRgb ? 3 : 1, 1, view_);
        for (AbstractChannelWidget* slot : created) {
            slots_.append(slot);
            connectSignalsByName(slot, view_);
            mappingLayout->addWidget(slot);
        }
        // A map without channels has nothing for its "Gr" slot to show: the slot stays empty and disabled.
        for (AbstractChannelWidget* slot : created)
            slot->setData(n > 0 ? map : Object());
    }

    // Appends at the end, wherever the cursor is: `wood_` and `$mesh` give `wood_$mesh`.
    void onPlaceHoldersButtonTriggered(QAction* action) { pathEditor->setText(pathEditor->text() + action->text()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != grip)
            return QObject::eventFilter(watched, event);
        // The cast is made before the type is known, so `mouse` may be used only behind a check of
        // `event->type()`.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->buttons() == Qt::LeftButton) {
            pressPoint = mouse->pos();
            return true;
        }
        // The distance is the sum of both axes, measured from the press: with a start distance of
        // 10, a move of 6 across and 4 down begins the drag.
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton
            && (mouse->pos() - pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

public:
    // Sends the uid and not the map, so the receiver has to find the map in its own data context.
    void startDrag()
    {
        auto* payload = new QMimeData;
        payload->setData(QString::fromLatin1(kMapExportFormat), QByteArray::number(qulonglong(view_->data().uid())));
        QPixmap rendered(view_->size());
        rendered.fill(Qt::transparent);
        view_->render(&rendered, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        QPixmap picture(view_->size());
        picture.fill(Qt::transparent);
        {
            // The view is flattened first and then faded to 65 % in one go, so overlapping
            // children don't show through each other. The painter has to end before the pixmap is
            // handed to the drag, hence the block.
            QPainter painter(&picture);
            painter.setOpacity(0.65);
            painter.drawPixmap(0, 0, rendered);
        }
        QDrag* drag = new QDrag(this);
        drag->setMimeData(payload);
        drag->setPixmap(picture);
        // `pressPoint` is in grip coordinates, while the picture shows the whole view.
        drag->setHotSpot(grip->mapTo(view_, pressPoint));
        drag->exec(Qt::MoveAction);
    }

    PresetMapView* view_;
    QAction* split = nullptr;
    QLabel* grip = nullptr;
    QLineEdit* pathEditor = nullptr;
    QHBoxLayout* mappingLayout = nullptr;
    QList<AbstractChannelWidget*> slots_;
    QPoint pressPoint;
};

PresetMapView::PresetMapView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    setAcceptDrops(true);
}

PresetMapView::~PresetMapView() = default;

// Only sets the state. `setChecked` raises no `triggered`, so the slots change at the next
// `updateChannels`.
void PresetMapView::setSplit(bool split)
{
    impl_->split->setChecked(split);
}

bool PresetMapView::isSplit() const
{
    return impl_->split->isChecked();
}

// Set by `updateChannels` for maps with three or more channels; a map with fewer leaves the last
// value.
bool PresetMapView::canCollapse() const
{
    return impl_->split->isEnabled();
}

QLineEdit* PresetMapView::pathEditor() const
{
    return impl_->pathEditor;
}

QList<QWidget*> PresetMapView::channelSlots() const
{
    QList<QWidget*> widgets;
    for (AbstractChannelWidget* slot : impl_->slots_)
        widgets << slot;
    return widgets;
}

void PresetMapView::updateFromData(const Object&)
{
    setEnabled(true);
    impl_->updateChannels();
}

// The old slots stay in place, disabled, until the next map replaces them.
void PresetMapView::clearData()
{
    setEnabled(false);
}

// Any data under the format is accepted here; `dropEvent` checks what it holds.
void PresetMapView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->data(QString::fromLatin1(kMapExportFormat)).isEmpty())
        event->acceptProposedAction();
}

void PresetMapView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->data(QString::fromLatin1(kMapExportFormat)).isEmpty())
        event->acceptProposedAction();
}

void PresetMapView::dropEvent(QDropEvent* event)
{
    bool ok = false;
    // Missing or non-numeric data leaves `ok` false.
    const quint64 uid = event->mimeData()->data(QString::fromLatin1(kMapExportFormat)).toULongLong(&ok);
    const Object map = data();
    if (!ok || map.isNull())
        return;
    // Any window can send the format: only an output map is a candidate (the list view checks it is one of
    // this preset's).
    const Object source = map.context()->findObject(uid);
    if (source.isNull() || source.typeName() != "DataExportMap")
        return;
    event->acceptProposedAction();
    // The lower half means after: at a height of 103 the middle is 51, so a drop at 52 goes after
    // this map and one at 51 before it.
    emit moveMapRequested(source, map, event->pos().y() > height() / 2);
}

} // namespace Qvx

#include "PresetMapView.moc"
