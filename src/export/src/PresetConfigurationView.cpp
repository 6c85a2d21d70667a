/*
 * Builds the panel that edits a preset's output maps and turns clicks and drops into change
 * requests. The slots do not alter the preset's map list themselves: they prepare a map or an
 * index and emit the view's add and remove signals. In the other direction updateFromData() leads
 * to refresh(), which matches one editor to each map by position. The split display choice is not
 * written to the map here, so a table keyed by map object carries it from one refresh to the next.
 * DataException is caught and logged in the slots and in refresh().
 */
#include "export/src/PresetConfigurationView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "export/src/ExportConstants.h"
#include "export/src/MapID.h"
#include "export/src/PresetMapView.h"
#include "log/src/LogManager.h"
#include "utils/src/SignalConnections.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

QString trView(const char* text)
{
    return QCoreApplication::translate("PresetConfigurationView", text);
}

// The line passed in is that of the catch block, which tells which operation failed rather than
// where the exception was thrown.
void logDataError(int line, const DataException& error)
{
    logDebugError(ExportChannel::PresetConfigurationView).noquote()
        << QStringLiteral("presetconfigurationview:%1").arg(line) << QString::fromUtf8(error.what());
}

// A channel is stored as the source's type, its serialised id and the component to read from it. A
// failed write is logged and the struct returned with whatever was set before, so the caller's map
// keeps its number of channels. createStruct() lies outside the try block, so its exceptions reach
// the caller.
Struct createExportChannel(DataContext* context, const MapID& source, int component)
{
    Struct channel = context->createStruct("DataExportChannel");
    try {
        channel.setPrimitive("mapIdType", Primitive(PaintData::EnumBase(source.type())));
        channel.setPrimitive("mapId", Primitive(source.toStoredBytes().toStdString()));
        channel.setPrimitive("channelSrc", Primitive(PaintData::EnumBase(component)));
    } catch (const DataException& error) {
        logDataError(__LINE__, error);
    }
    return channel;
}

} // namespace

// Returns the name itself when free, else the first free numbered form: with "RGB" and "RGB_1"
// taken, "RGB" becomes "RGB_2". Gaps are reused and the comparison is case-sensitive. A map whose
// path is not a byte array raises DataException, which the calling slots catch.
QByteArray uniqueMapPath(const Object& preset, const QString& name)
{
    QSet<QString> taken;
    const int count = int(preset.arraySize("maps"));
    for (int i = 0; i < count; ++i) {
        const Primitive path = preset.getObjectAt("maps", i).getPrimitive("path");
        if (path.type() != PaintData::DataType_ByteArray)
            throw DataException("DataPrimitive: type mismatch");
        taken.insert(QString::fromStdString(path.stringValue()));
    }
    QString candidate = name;
    for (int i = 1; taken.contains(candidate); ++i)
        candidate = QStringLiteral("%1_%2").arg(name).arg(i);
    return candidate.toUtf8();
}

// Gives the insertion index for a list from which the moved map has already been taken out, or -1
// when the move would change nothing. Moving A after C in A, B, C is (0, 2, true): onto drops to 1
// and the result is 2, the end of B, C.
int movedMapIndex(int from, int onto, bool after)
{
    if (from == onto)
        return -1;
    // Taking out an earlier entry shifts the target down by one.
    if (from < onto)
        --onto;
    const int to = after ? onto + 1 : onto;
    // Catches drops beside the present place: (0, 1, false) lowers onto to 0, so the map would
    // return to where it was.
    return to == from ? -1 : to;
}

// A QObject of its own so that it can have slots and use sender(). Q_OBJECT in a source file is
// why the .moc file is included at the end. The widgets it creates belong to the view through Qt
// parenting, not to this class.
class PresetConfigurationView::Impl_ : public QObject
{
    Q_OBJECT
public:
    explicit Impl_(PresetConfigurationView* view)
        : view_(view)
    {
        view->setObjectName(QStringLiteral("PresetConfigurationView"));
        view->resize(617, 530);
        view->setMinimumWidth(410);
        view->setWindowTitle(trView("Layer properties"));
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(2);
        auto* prefix = new QLabel(trView("Current preset:"), view);
        prefix->setObjectName(QStringLiteral("presetPrefix"));
        presetName = new QLabel(trView("preset name"), view);
        presetName->setObjectName(QStringLiteral("presetName"));
        nameRow->addWidget(prefix);
        nameRow->addWidget(presetName, 1);
        layout->addLayout(nameRow);
        auto* line = new QFrame(view);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);
        auto* addRow = new QHBoxLayout;
        auto* title = new QLabel(trView("Output maps"), view);
        title->setObjectName(QStringLiteral("title"));
        addRow->addWidget(title);
        addRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* create = new QLabel(trView("Create:"), view);
        create->setObjectName(QStringLiteral("label_2"));
        addRow->addWidget(create);
        // QT_TRANSLATE_NOOP only marks the captions for extraction; trView() translates them when
        // the buttons are made. Both must name the same context or the lookup finds nothing.
        const struct
        {
            const char* name;
            const char* text;
            void (Impl_::*slot)();
        } buttons[] = {
            { "addLumMap", QT_TRANSLATE_NOOP("PresetConfigurationView", "Gray"), &Impl_::onAddLumMap },
            { "addRgbMap", QT_TRANSLATE_NOOP("PresetConfigurationView", "RGB"), &Impl_::onAddRgbMap },
            { "addRgbSplittedMap", QT_TRANSLATE_NOOP("PresetConfigurationView", "R+G+B"), &Impl_::onAddRgbSplittedMap },
            { "addRgbaMap", QT_TRANSLATE_NOOP("PresetConfigurationView", "RGB+A"), &Impl_::onAddRgbaMap },
            { "addRgbaSplittedMap", QT_TRANSLATE_NOOP("PresetConfigurationView", "R+G+B+A"),
                &Impl_::onAddRgbaSplittedMap },
        };
        for (const auto& entry : buttons) {
            auto* button = new QToolButton(view);
            button->setObjectName(QString::fromLatin1(entry.name));
            button->setText(trView(entry.text));
            // On press, not on release.
            connect(button, &QToolButton::pressed, this, entry.slot);
            addRow->addWidget(button);
        }
        layout->addLayout(addRow);
        auto* scroll = new QScrollArea(view);
        scroll->setObjectName(QStringLiteral("mapsScrollArea"));
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content follows the viewport's width, which matters because the horizontal scroll
        // bar is switched off.
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("mapsScrollAreaContent"));
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        // Editors get a nested layout of their own, so appending one keeps it above the expanding
        // spacer that pushes the list to the top.
        mapsLayout = new QVBoxLayout;
        mapsLayout->setSpacing(0);
        mapsLayout->setContentsMargins(-1, -1, 0, -1);
        contentLayout->addLayout(mapsLayout);
        contentLayout->addSpacerItem(new QSpacerItem(20, 481, QSizePolicy::Minimum, QSizePolicy::Expanding));
        scroll->setWidget(content);
        mapsContent = content;
        layout->addWidget(scroll);
        auto* description = new QLabel(trView("Drag and drop maps on output's channels to setup your export."), view);
        description->setObjectName(QStringLiteral("descriptionLabel"));
        layout->addWidget(description);
        countLabel = new QLabel(trView("number of output maps"), view);
        countLabel->setObjectName(QStringLiteral("outputMapsCountLabel"));
        layout->addWidget(countLabel);
    }

public slots:
    void onAddLumMap()
    {
        try {
            const Object preset = view_->data();
            DataContext* context = preset.context();
            Object map = context->createObject("DataExportMap");
            // The base name is translated, so the stored path depends on the interface language in
            // use when the map is created.
            map.setPrimitive("path", Primitive(uniqueMapPath(preset, trView("Grayscale")).toStdString()));
            map.appendStruct("channels", createExportChannel(context, MapID(MapIdType::Constant, 0u), 0));
            emit view_->add_object_requested(preset, QStringLiteral("maps"), -1, map);
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }
    // The button table needs slots without arguments, so these four fix the (split, alpha) pair
    // for addColorMap().
    void onAddRgbMap() { addColorMap(false, false); }
    void onAddRgbSplittedMap() { addColorMap(true, false); }
    void onAddRgbaMap() { addColorMap(false, true); }
    void onAddRgbaSplittedMap() { addColorMap(true, true); }

    void onDuplicateRequested()
    {
        // sender() is set only while a signal is being delivered; a direct call yields null and
        // does nothing.
        auto* editor = qobject_cast<PresetMapView*>(sender());
        if (!editor)
            return;
        try {
            const Object preset = view_->data();
            const Object source = editor->data();
            const int index = preset.indexOfObject("maps", source);
            if (index < 0)
                return;
            // The copy goes right behind its source: a map at index 2 gets its duplicate at 3.
            emit view_->add_object_requested(preset, QStringLiteral("maps"), index + 1, source.clone(source.context()));
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }
    void onRemoveRequested()
    {
        auto* editor = qobject_cast<PresetMapView*>(sender());
        if (!editor)
            return;
        try {
            const Object preset = view_->data();
            // Looked up at delivery time, since the connection is queued and the list may have
            // changed after the click. A map that is already gone gives a negative index and is
            // ignored.
            const int index = preset.indexOfObject("maps", editor->data());
            if (index >= 0)
                emit view_->remove_object_requested(preset, QStringLiteral("maps"), index);
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }
    // The source comes from a drop that any window could send: only a map of this very preset moves.
    void onMoveMapRequested(Object srcMap, Object destMap, bool after)
    {
        if (srcMap == destMap)
            return;
        try {
            const Object preset = view_->data();
            const int from = preset.indexOfObject("maps", srcMap);
            const int onto = preset.indexOfObject("maps", destMap);
            if (from < 0 || onto < 0)
                return;
            const int to = movedMapIndex(from, onto, after);
            if (to < 0)
                return;
            // Cloned before the removal is requested, so the content to insert does not depend on
            // what happens to the removed map.
            const Object copy = srcMap.clone(srcMap.context());
            emit view_->startMacro(QString());
            // Removal has to come first, because the index from movedMapIndex() counts the list
            // without the moved map.
            emit view_->remove_object_requested(preset, QStringLiteral("maps"), from);
            emit view_->add_object_requested(preset, QStringLiteral("maps"), to, copy);
            emit view_->endMacro();
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }

public:
    // Builds a map of three channels, or four with alpha. The colour channels start from constant
    // 0 and alpha from constant 1, so a new map is black and opaque until sources are dropped on
    // it.
    void addColorMap(bool split, bool alpha)
    {
        try {
            const Object preset = view_->data();
            DataContext* context = preset.context();
            Object map = context->createObject("DataExportMap");
            // Recorded before the request is emitted, because a refresh may run inside that
            // emission and reads the table to set up the new editor.
            splitTable[map] = split;
            map.setPrimitive(
                "path", Primitive(uniqueMapPath(preset, alpha ? trView("RGB Alpha") : trView("RGB")).toStdString()));
            for (int i = 0; i < 3; ++i)
                map.appendStruct("channels", createExportChannel(context, MapID(MapIdType::Constant, 0u), 0));
            if (alpha)
                map.appendStruct("channels", createExportChannel(context, MapID(MapIdType::Constant, 1u), 0));
            emit view_->add_object_requested(preset, QStringLiteral("maps"), -1, map);
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }

    // Editors are reused by position, not tied to a map. If A is removed from A, B, the second
    // editor is deleted and the first one receives B, together with the split flag saved for B.
    void refresh(const Object& preset)
    {
        view_->setEnabled(true);
        try {
            // Must run before any editor is deleted or given another map, since afterwards its
            // flag could no longer be matched to the map it belonged to.
            for (PresetMapView* editor : editors)
                if (editor->data().isValid())
                    splitTable[editor->data()] = editor->isSplit();
            const int n = int(preset.arraySize("maps"));
            while (editors.size() < n) {
                auto* editor = new PresetMapView(view_);
                connectSignalsByName(editor, view_);
                mapsLayout->addWidget(editor);
                editors.append(editor);
                connect(editor, &PresetMapView::duplicateRequested, this, &Impl_::onDuplicateRequested);
                // Queued, as is the move below: handling the request can lead to a refresh that
                // deletes an editor, and the emitting one must first be able to leave its own
                // event handler.
                connect(editor, &PresetMapView::removeRequested, this, &Impl_::onRemoveRequested, Qt::QueuedConnection);
                connect(
                    editor, &PresetMapView::moveMapRequested, this, &Impl_::onMoveMapRequested, Qt::QueuedConnection);
            }
            while (editors.size() > n)
                delete editors.takeLast();
            for (int i = 0; i < n; ++i) {
                const Object map = preset.getObjectAt("maps", i);
                // Maps absent from the table, such as those of a preset just opened, start
                // unsplit.
                editors[i]->setSplit(splitTable.value(map, false));
                editors[i]->setData(map);
            }
            countLabel->setText(trView("%1 output maps will be exported.").arg(editors.size()));
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }

    // Also empties the split table, so no flags and no map objects are kept from the preset just
    // left.
    void clear()
    {
        view_->setEnabled(false);
        qDeleteAll(editors);
        editors.clear();
        splitTable.clear();
    }

    PresetConfigurationView* view_;
    QLabel* presetName = nullptr;
    QLabel* countLabel = nullptr;
    QVBoxLayout* mapsLayout = nullptr;
    QWidget* mapsContent = nullptr;
    // After a complete refresh, entry i shows map i of the preset.
    QList<PresetMapView*> editors;
    // Entries stay when a map leaves the preset and are dropped only by clear(), so a map object
    // that comes back regains its flag.
    QMap<Object, bool> splitTable;
};

// The base must be constructed before Impl_, whose constructor already sets properties and a
// layout on the view.
PresetConfigurationView::PresetConfigurationView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

// Defined here, where Impl_ is a complete type, as the unique_ptr needs for deleting it.
PresetConfigurationView::~PresetConfigurationView() = default;

void PresetConfigurationView::setPresetName(const QString& name)
{
    impl_->presetName->setText(name);
}

// Returns a copy of the list, but the pointers in it may dangle once a refresh shortens the list
// or clearData() runs, so callers should not keep them.
QList<PresetMapView*> PresetConfigurationView::mapViews() const
{
    return impl_->editors;
}

void PresetConfigurationView::updateFromData(const Object& preset)
{
    impl_->refresh(preset);
}

void PresetConfigurationView::clearData()
{
    impl_->clear();
}

} // namespace Qvx

#include "PresetConfigurationView.moc"
