/*
 * Builds one row widget for a texture set: two editable labels, a button with a shader menu and a
 * column of stack rows. Data enters through updateFromData, which hands it to refresh; that fills
 * the widgets and keeps the presenter against which later edits are compared. User gestures leave
 * as signals, edits being wrapped in startMacro and endMacro, and the row does not write the
 * document itself. The shader menu has a second source, the viewer settings, and has to be rebuilt
 * before a refresh can check the right entry.
 */
#include "painteditor/src/TextureSetView.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/StyleProperties.h"
#include "k7widgets/src/UniqueNameValidator.h"
#include "log/src/LogManager.h"
#include "painteditor/src/IRayService.h"
#include "painteditor/src/MaterialStackView.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "utils/src/FilePaths.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

const LogChannel& rowChannel()
{
    static const LogChannel channel = QStringLiteral("TextureSetView");
    return channel;
}

void logDataError(const char* file, int line, const DataException& error)
{
    logDebugError(rowChannel()) << file << line << error.what();
}

// Text is turned into UTF-8 bytes before it is stored, so names and descriptions keep their
// non-ASCII characters.
Primitive utf8Primitive(const QString& text)
{
    return Primitive(PaintData::ByteArray(text.toUtf8().toStdString()));
}

} // namespace

// There is no Q_OBJECT here, so the handlers are unknown to the meta-object system and must be
// connected by member pointer, as the constructor does. Being a QObject still matters: its
// connections end when it is destroyed.
class TextureSetView::Impl_ : public QObject
{
public:
    Impl_(TextureSetView* owner, ViewerSettings* settings, QMap<quint64, QString> origins)
        : view(owner)
        , presenter(Object())
        , shaderMenu(new QMenu(owner))
        , contextMenu(new QMenu(owner))
        , viewerSettings(settings)
        , originNames(std::move(origins))
    {
        // Creates the widgets that the following lines connect and configure, so it has to run
        // first.
        setupForm();
        shaderMenu->setObjectName(QStringLiteral("shaderMenu"));
        toolShader->setMenu(shaderMenu);
        // The taken names are gathered when an edit starts rather than once here, so renames made
        // elsewhere in the meantime count.
        connect(Name, &EditLabel::startEdition, this, &Impl_::installNameValidator);
        applyVisibilityMode();
        textureset->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(textureset, &QWidget::customContextMenuRequested, this, &Impl_::onShowContextMenu);
        connect(shaderMenu, &QMenu::triggered, this, &Impl_::onShaderActionTriggered);
        if (viewerSettings)
            connect(viewerSettings, &ViewerSettings::settingsChanged, this, &Impl_::onViewerSettingsChanged);
        connect(Name, &EditLabel::textEditionFinished, this, &Impl_::on_Name_editingFinished);
        connect(Description, &EditLabel::textEditionFinished, this, &Impl_::descriptionEditingFinished);

        contextMenu->addAction(tr("Edit name"), Name, &EditLabel::enterEdition);
        resetNameAction = contextMenu->addAction(tr("Reset name to origin"));
        connect(resetNameAction.data(), &QAction::triggered, this, &Impl_::onResetName);
        contextMenu->addSeparator();
        contextMenu->addAction(tr("Edit description"), this, [this] {
            // An empty description is hidden in the default mode, so the label must be shown
            // before it can take input.
            Description->show();
            Description->enterEdition();
        });
    }

    ~Impl_() override
    {
        delete contextMenu;
        // The group is a child of shaderMenu, so it has to be deleted before the menu; the other
        // way round the menu would already have destroyed it and this would be a second delete.
        delete shaderGroup;
        delete shaderMenu;
    }

    // Hides QObject::tr, which this class would otherwise inherit with the context "QObject"; the
    // texts are looked up under "TextureSetView" instead.
    static QString tr(const char* text) { return QCoreApplication::translate("TextureSetView", text); }

    void setupForm()
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("TextureSetView"));
        view->resize(424, 85);
        view->setWindowTitle(tr("Form"));
        auto* verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(1);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        textureset = new QFrame(view);
        textureset->setObjectName(QStringLiteral("textureset"));
        auto* horizontalLayout = new QHBoxLayout(textureset);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        auto* nameAndDescription = new QVBoxLayout();
        nameAndDescription->setObjectName(QStringLiteral("VLayout_Name_Desc"));
        nameAndDescription->setSpacing(0);
        nameAndDescription->setContentsMargins(0, 0, 0, 0);
        Name = new EditLabel(textureset);
        Name->setObjectName(QStringLiteral("Name"));
        nameAndDescription->addWidget(Name);
        Description = new EditLabel(textureset);
        Description->setObjectName(QStringLiteral("Description"));
        nameAndDescription->addWidget(Description);
        horizontalLayout->addLayout(nameAndDescription);
        toolShader = new QToolButton(textureset);
        toolShader->setObjectName(QStringLiteral("toolShader"));
        toolShader->setPopupMode(QToolButton::InstantPopup);
        toolShader->setToolTip(tr("Manage shaders"));
        toolShader->setText(tr("Shader"));
        horizontalLayout->addWidget(toolShader);
        verticalLayout->addWidget(textureset);
        stacks = new QVBoxLayout();
        stacks->setObjectName(QStringLiteral("stacks"));
        stacks->setSpacing(2);
        stacks->setContentsMargins(0, 0, 0, 0);
        verticalLayout->addLayout(stacks);
        // Finds children by object name, so it comes after they are all named. It considers slots
        // of the view, not those of Impl_.
        QMetaObject::connectSlotsByName(view);
    }

    // The names of the material mode's instances; none in another mode or without the dock.
    QStringList instanceNames() const
    {
        if (!viewerSettings || viewerSettings->currentMode() != unsigned(Material))
            return {};
        return viewerSettings->shaderInstanceNames();
    }

    // The menu is rebuilt only when the list of instance names changed.
    void rebuildShaderMenu()
    {
        QStringList names;
        try {
            names = instanceNames();
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
            // The old menu and signature stay in place, so the next call tries again.
            return;
        }
        // An empty list hashes to 0, the initial signature, so a row that starts without instances
        // returns here with its menu still empty.
        const quint64 signature = qHashRange(names.begin(), names.end());
        if (signature == shaderListSignature)
            return;
        shaderListSignature = signature;
        removeShaderAction = nullptr;
        // Deletes the separators and commands, which the menu owns. The instance entries belong to
        // shaderGroup and are merely taken out; deleting the group destroys them.
        shaderMenu->clear();
        delete shaderGroup;
        shaderGroup = nullptr;
        if (names.isEmpty())
            return;
        shaderGroup = new QActionGroup(shaderMenu);
        shaderGroup->setExclusive(true);
        for (int i = 0; i < names.size(); ++i) {
            QAction* entry = shaderGroup->addAction(names[i]);
            entry->setCheckable(true);
            // The uint type matters as much as the value: onShaderActionTriggered tells an
            // instance entry from a command by the type of its data. The position doubles as the
            // shaderId.
            entry->setData(QVariant::fromValue(uint(i)));
        }
        shaderMenu->addActions(shaderGroup->actions());
        shaderMenu->addSeparator();
        shaderMenu->addAction(tr("New shader instance"))->setData(QVariant::fromValue(NewShaderInstance));
        // The removal entry needs at least two instances, so the last one cannot be removed from
        // this menu.
        if (names.size() > 1) {
            shaderMenu->addSeparator();
            removeShaderAction = shaderMenu->addAction(tr("Remove"));
            removeShaderAction->setData(QVariant::fromValue(RemoveShaderInstance));
        }
    }

    // Updates the widgets in dependency order: style, presenter, shader button, labels, then stack
    // rows. A data exception ends the update at that point and is logged, leaving the later
    // widgets as they were.
    void refresh(const Object& material)
    {
        try {
            MaterialPresenter shown(view->data());
            bool used = false;
            if (shown.isValid()) {
                MaterialStackPresenter main(shown.defaultStack());
                used = main.isValid() && main.isUsed();
            }
            setStyleProperty(textureset, "used", used);

            presenter = MaterialPresenter(material);
            const bool hasInstances = shaderGroup && !shaderGroup->actions().isEmpty();
            toolShader->setEnabled(presenter.isValid() && hasInstances);
            toolShader->setVisible(view->isEnabled());
            // An invalid material leaves the button disabled and the labels and stack rows
            // untouched.
            if (!presenter.isValid())
                return;
            Name->setText(presenter.sceneMaterialName());
            Description->setText(presenter.description());
            // Also false when a parent widget is disabled. When it is true, shaderGroup exists and
            // has entries, which showInstances relies on.
            if (toolShader->isEnabled())
                showInstances(presenter.shaderId());
            refreshStackRows(material);
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    // Checks the entry at position shaderId and sizes the button for the widest entry, so its
    // width does not depend on which instance is chosen. Requires a non-null shaderGroup.
    void showInstances(quint64 shaderId)
    {
        SignalsBlocker blockButton(toolShader);
        const QFontMetrics metrics = toolShader->fontMetrics();
        int widest = 0;
        const QList<QAction*> entries = shaderGroup->actions();
        for (int i = 0; i < entries.size(); ++i) {
            QAction* entry = entries[i];
            SignalsBlocker blockEntry(entry);
            const bool checked = quint64(i) == shaderId;
            // Every entry gets its state explicitly, which also unchecks the previous one. If
            // shaderId is past the end, no entry is checked and the button keeps its earlier text.
            entry->setChecked(checked);
            const QString elided = metrics.elidedText(entry->text(), Qt::ElideMiddle, toolShaderMaxWidth);
            if (checked) {
                toolShader->setText(elided);
                if (removeShaderAction)
                    removeShaderAction->setText(tr("Remove %1").arg(entry->text()));
            }
            widest = qMax(widest, metrics.size(Qt::TextSingleLine, elided).width());
        }
        // With the default padding of 20, a widest elided text of 64 pixels gives a button 84
        // pixels wide. Texts are elided at toolShaderMaxWidth first, which bounds the result.
        toolShader->setFixedWidth(widest + toolShaderPadding);
    }

    // Rows are reused by position; only the surplus goes.
    void refreshStackRows(const Object& material)
    {
        // The row count before the update separates reuse from creation. With 3 rows and 2 stacks
        // to show, rows 0 and 1 get new data and row 2 is removed; with 1 row and 2 stacks, row 0
        // is reused and one is added.
        const int before = stacks->count();
        int r = 0;
        const int count = int(material.arraySize("stacks"));
        for (int i = 0; i < count; ++i) {
            const Object stack = material.getObjectAt("stacks", i);
            MaterialStackPresenter stackPresenter(stack);
            // Skipped stacks do not advance r, so the position of a row can be lower than the
            // index of its stack in the material.
            if (!stackPresenter.isValid() || !stackPresenter.isUsed() || stackPresenter.label().isEmpty())
                continue;
            if (r < before) {
                qobject_cast<AbstractDataView*>(stacks->itemAt(r)->widget())->setData(stack);
            } else {
                auto* row = new MaterialStackView(view);
                row->setData(stack);
                // Done once, at creation; a reused row keeps its connections, and connecting it
                // again would deliver its signals twice.
                connectSignalsByName(row, view);
                stacks->addWidget(row);
            }
            ++r;
        }
        // Goes from the back so that the positions still to be removed do not shift.
        for (int i = before - 1; i >= r; --i) {
            QLayoutItem* item = stacks->takeAt(i);
            // The layout item does not own its widget, so both need releasing. Deferring the
            // widget's deletion keeps a row alive if this refresh was started from one of its own
            // signals.
            if (QWidget* row = item->widget())
                row->deleteLater();
            delete item;
        }
        // Going from 0 to 2 rows or from 2 to 0 emits; going from 2 to 1 does not.
        if ((before == 0) != (stacks->count() == 0))
            emit view->materialStackStateChanged();
    }

    // Handles both kinds of menu entry. The first stack is announced as selected before any edit
    // is requested, with a null event because no click on the row is behind it.
    void onShaderActionTriggered(QAction* action)
    {
        try {
            const Object material = view->data();
            emit view->materialStackSelected(material.getObjectAt("stacks", 0), nullptr);
            // Copied out of the action because the requests below can lead to a menu rebuild,
            // which deletes the entries.
            const QVariant data = action->data();
            if (data.userType() == QMetaType::UInt) {
                emit view->startMacro(tr("Select shader instance"));
                emit view->set_object_primitive_requested(material, QStringLiteral("shaderId"),
                    Primitive(uint64_t(data.toUInt())));
                // This comparison depends on the meta-type being registered under the short name
                // "ShaderAction"; under the qualified name neither command would be recognised.
                emit view->endMacro();
            } else if (qstrcmp(data.typeName(), "ShaderAction") == 0) {
                const quint64 shaderId = MaterialPresenter(material).shaderId();
                switch (data.value<ShaderAction>()) {
                case NewShaderInstance: {
                    // Read before the copy is requested: with 3 instances at 0 to 2 the appended
                    // copy lands at 3, whereas a menu rebuilt during the request would already
                    // count 4.
                    const int count = shaderGroup ? shaderGroup->actions().size() : 0;
                    emit view->copy_shader_requested(viewerSettings, IRayService_::instance(), shaderId);
                    // Without the dock no copy was made: the texture set keeps its instance.
                    if (!viewerSettings)
                        break;
                    emit view->startMacro(tr("Add new shader instance"));
                    emit view->set_object_primitive_requested(
                        material, QStringLiteral("shaderId"), Primitive(uint64_t(count)));
                    emit view->endMacro();
                    break;
                }
                case RemoveShaderInstance:
                    // A directly connected controller may throw DataException for a bad index; it
                    // is caught and logged below, and the reload is then skipped.
                    emit view->remove_shader_requested(viewerSettings, IRayService_::instance(), shaderId);
                    break;
                }
            }
            // Clicking an entry has already moved the check mark, so the row is reloaded to show
            // what the data holds now, even if the request was not carried out.
            view->reloadData();
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    void onViewerSettingsChanged()
    {
        // The menu comes first because the reload checks an entry in it; freshly built entries are
        // all unchecked until then.
        rebuildShaderMenu();
        view->reloadData();
    }

    // Every texture set's name but this one's.
    QSet<QString> otherNames() const
    {
        QSet<QString> names;
        for (const Object& material : DocumentPresenter(K7AppState::instance()->document()).materials())
            names.insert(MaterialPresenter(material).sceneMaterialName());
        names.remove(presenter.sceneMaterialName());
        return names;
    }

    void installNameValidator()
    {
        auto* validator = new UniqueNameValidator(this);
        validator->setSeparator(QStringLiteral("_"));
        validator->setRegularExpression(allowedCharactersRegex(2));
        validator->setNames(otherNames());
        Name->setValidator(validator);
    }

    // Sends a request only: label and presenter are not touched here, and the new name comes back
    // through the next data update. The macro gives the single edit its undo text.
    void rename(const QString& name)
    {
        emit view->startMacro(tr("Rename texture set"));
        emit view->set_object_primitive_requested(view->data(), QStringLiteral("sceneMaterialName"), utf8Primitive(name));
        emit view->endMacro();
    }

    void on_Name_editingFinished()
    {
        // Ending an edit without a change would otherwise add an undo step that does nothing.
        if (presenter.isValid() && Name->text() != presenter.sceneMaterialName())
            rename(Name->text());
    }

    // Uses the origin that onShowContextMenu stored in the action just before the menu opened. If
    // another texture set has taken that name meanwhile, a unique variant is requested instead.
    void onResetName()
    {
        const QString origin = resetNameAction ? resetNameAction->data().toString() : QString();
        if (!origin.isEmpty())
            rename(makeUniqueName(origin, otherNames(), QStringLiteral("_")));
    }

    void descriptionEditingFinished()
    {
        if (!presenter.isValid() || Description->text() == presenter.description())
            return;
        // Run before the request, as it reads the label and so already sees the typed text: in the
        // default mode, clearing the description hides the label at once.
        applyVisibilityMode();
        emit view->startMacro(tr("Modify texture set description"));
        emit view->set_object_primitive_requested(
            view->data(), QStringLiteral("description"), utf8Primitive(Description->text()));
        emit view->endMacro();
    }

    void applyVisibilityMode()
    {
        const bool empty = Description->text().isEmpty();
        switch (visibilityMode) {
        case HideEmptyDescriptions:
            Description->setVisible(!empty);
            Name->setToolTip(QString());
            break;
        case HideAllDescriptions:
            Description->hide();
            // With the label hidden, the tooltip of the name is where the description can still be
            // read.
            Name->setToolTip(empty ? tr("No description") : Description->text());
            break;
        case ShowAllDescriptions:
            Description->show();
            Name->setToolTip(QString());
            break;
        // The mode is held as an int and the slot taking an int does not check it, so other values
        // can arrive; they hide the description and clear the tooltip.
        default:
            Description->hide();
            Name->setToolTip(QString());
            break;
        }
    }

    void onShowContextMenu(const QPoint& pos)
    {
        // An unknown uid gives an empty string, which disables the reset. For the origin "Body", a
        // set now named "Body_1" can be reset, while one still named "Body" cannot.
        const QString origin = originNames.value(presenter.sceneMaterialUid());
        if (resetNameAction) {
            resetNameAction->setData(origin);
            resetNameAction->setEnabled(!origin.isEmpty() && origin != presenter.sceneMaterialName());
            resetNameAction->setText(tr("Reset name to %1").arg(origin.isEmpty() ? tr("origin") : origin));
        }
        contextMenu->exec(textureset->mapToGlobal(pos));
    }

    TextureSetView* view = nullptr;
    QFrame* textureset = nullptr;
    EditLabel* Name = nullptr;
    EditLabel* Description = nullptr;
    QToolButton* toolShader = nullptr;
    QVBoxLayout* stacks = nullptr;
    // The material of the last refresh, invalid until the first one. Handlers compare label texts
    // with it to detect real changes.
    MaterialPresenter presenter;
    QMenu* shaderMenu = nullptr;
    QActionGroup* shaderGroup = nullptr;
    QMenu* contextMenu = nullptr;
    QPointer<QAction> resetNameAction;
    // Becomes null by itself when the settings are destroyed before the row, which is why uses of
    // it test for null or pass it on as such.
    QPointer<ViewerSettings> viewerSettings;
    QPointer<QAction> removeShaderAction;
    // Hash of the instance names the menu was last built from.
    quint64 shaderListSignature = 0;
    int visibilityMode = HideEmptyDescriptions;
    QMap<quint64, QString> originNames;
    // Pixel limit at which entry texts are elided when the button is measured; the menu entries
    // keep their full text.
    int toolShaderMaxWidth = 100;
    int toolShaderPadding = 20;
};

TextureSetView::TextureSetView(QWidget* parent, ViewerSettings* viewerSettings, QMap<quint64, QString> originNames)
    : AbstractDataView(parent)
    , impl_(new Impl_(this, viewerSettings, std::move(originNames)))
{
    // First fill of the menu; later ones follow settingsChanged.
    impl_->rebuildShaderMenu();
    setStyleProperty(impl_->textureset, "used", false);
}

TextureSetView::~TextureSetView()
{
    // Impl_ has no QObject parent, so it must be deleted here. This happens while the child
    // widgets still exist, because the base class destroys them afterwards.
    delete impl_;
}

int TextureSetView::toolShaderMaxWidth() const
{
    return impl_->toolShaderMaxWidth;
}

void TextureSetView::setToolShaderMaxWidth(int width)
{
    // Only stored: the button takes the new limit when showInstances next runs. The padding
    // behaves the same way.
    impl_->toolShaderMaxWidth = width;
}

int TextureSetView::toolShaderPadding() const
{
    return impl_->toolShaderPadding;
}

void TextureSetView::setToolShaderPadding(int padding)
{
    impl_->toolShaderPadding = padding;
}

TextureSetView::VisibilityMode TextureSetView::visibilityMode() const
{
    return VisibilityMode(impl_->visibilityMode);
}

void TextureSetView::setVisibilityMode(VisibilityMode mode)
{
    impl_->visibilityMode = mode;
    impl_->applyVisibilityMode();
}

void TextureSetView::setVisibilityMode(int mode)
{
    setVisibilityMode(VisibilityMode(mode));
}

void TextureSetView::handleClick(const QMouseEvent* event)
{
    selectFromClick(this, event);
}

void TextureSetView::selectFromClick(QWidget* view, const QMouseEvent* event)
{
    auto* row = qobject_cast<TextureSetView*>(view);
    // A null event is refused because in materialStackSelected it stands for a pick from the menu.
    if (!row || !event)
        return;
    try {
        // Starts at the innermost widget under the pointer and climbs, since the click may have
        // hit a label inside a stack row. Reaching the row itself, or finding no child, means no
        // stack row was hit.
        for (QWidget* w = row->childAt(row->mapFromGlobal(event->globalPos())); w && w != row; w = w->parentWidget())
            if (auto* stackRow = qobject_cast<MaterialStackView*>(w)) {
                emit row->materialStackSelected(stackRow->data(), event);
                return;
            }
        // On the texture set already edited the edited stack stays (it may be a labelled one), yet the host still
        // hears of the click, whose modifiers may isolate the texture set or select its row: the list's own
        // selection may have made it the edited one just before.
        K7AppState* state = K7AppState::instance();
        const Object stack
            = state->editedMaterial() == row->data() ? state->editedStack() : MaterialPresenter(row->data()).usedStack();
        emit row->materialStackSelected(stack, event);
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

void TextureSetView::updateFromData(const Object& material)
{
    impl_->refresh(material);
}

void TextureSetView::clearData()
{
    setData(Object());
}

} // namespace Qvx
