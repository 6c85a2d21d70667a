/*
 * Shows one shader instance with its undo buttons, shader drop zone, name and parameter tabs.
 * updateFromData fills the panel and finds the shader resource, whose declarations give the
 * delegate for the parameter editors; MDL and displacement data come in through their own setters.
 * Edits are not written here: they leave as signals for a controller, whose undo stack the two
 * buttons follow and drive. Tab visibility is worked out in updateTabs, which has to run after a
 * change of the tweaks, the custom widget or the MDL data.
 */
#include "painteditor/src/ShaderView.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/ITweaksDelegate.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/GroupWidget.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DisplacementTessellationView.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ShaderTweaksDelegate.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/TweaksView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Qvx {

namespace {

const LogChannel& shaderViewChannel()
{
    static const LogChannel channel = QStringLiteral("Shader view");
    return channel;
}

// File and line are parameters so that the log entry names the place of the catch and not this
// helper.
void logDataError(const char* file, int line, const DataException& error)
{
    logDebugError(shaderViewChannel()) << file << line << error.what();
}

// "dispTess" of the object; null for a null object or one without it (logged).
Object displacementOf(const Object& object)
{
    if (!object.isValid())
        return Object();
    try {
        return object.getObject("dispTess");
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
        return Object();
    }
}

// A tweaks view inside a header-less group, showing the "tweaks" array of its Object.
class TweaksViewWrapper
{
public:
    // The view lives in the group's widget tree, so the wrapper keeps plain pointers and deletes
    // neither.
    TweaksViewWrapper(const QString& title, GroupWidget* group)
        : tweaksView(new TweaksView(group, false))
        , group(group)
    {
        tweaksView->setDataPath(QStringLiteral("tweaks"));
        group->setTitle(title);
        group->contentLayout()->addWidget(tweaksView);
    }
    virtual ~TweaksViewWrapper() = default;
    TweaksViewWrapper(const TweaksViewWrapper&) = delete;
    TweaksViewWrapper& operator=(const TweaksViewWrapper&) = delete;

    // An unchanged delegate and Object leave the editors as they are, so an edit's reload rebuilds nothing.
    void setTweaksData(const Object& object, ITweaksDelegate* delegate)
    {
        if (tweaksView->delegate() == delegate && tweaksView->data() == object)
            return;
        // The delegate is set before the data, so the editors are built with the right
        // declarations. If only the delegate changed, the Object is the same and a reload brings
        // the editors up to date.
        tweaksView->setDelegate(delegate);
        if (tweaksView->data() == object)
            tweaksView->reloadData();
        else
            tweaksView->setData(object);
    }

    bool hasTweaks() const { return !tweaksView->isEmpty(); }

    TweaksView* tweaksView;
    GroupWidget* group;
};

// The delegate is rebuilt only when the shader's version bytes change: building one parses the declarations.
class ShaderTweaksView : public TweaksViewWrapper
{
public:
    explicit ShaderTweaksView(GroupWidget* group)
        : TweaksViewWrapper(QStringLiteral("Shader Parameters"), group)
    {
    }

    // Takes the Object and its shader together, as the shader's declarations decide how the
    // Object's tweaks are edited. A null shader gives an empty key, so the next shader with a
    // version builds its delegate anew.
    void setData(const Object& shaderData, ResourceShader* shader)
    {
        const QByteArray key = shader ? shader->version() : QByteArray();
        if (shader && key != version) {
            const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
            // The new delegate is built before the old one is deleted, so their addresses differ
            // and setTweaksData sees the change. The view still points to the old one until then,
            // so nothing that uses the view may come between. The read lock covers the parsing.
            delegate = createTweaksDelegate(shader);
        }
        version = key;
        setTweaksData(shaderData, delegate.get());
    }

    QByteArray version;
    std::unique_ptr<ITweaksDelegate> delegate;
};

// The path-tracer material's parameters; its descriptions come from the path tracer, none until it runs.
class MdlTweaksView : public TweaksViewWrapper
{
public:
    explicit MdlTweaksView(GroupWidget* group)
        : TweaksViewWrapper(QStringLiteral("MDL Parameters"), group)
    {
    }

    void setData(const Object& mdlData)
    {
        name = mdlData.isValid() ? QString::fromStdString(mdlData.getByteArray("mdlPath")) : QString();
        // Kept because ShaderView::mdlData hands it out, and a shader request sends it along with
        // the instance's data.
        shown = mdlData;
        setTweaksData(mdlData, delegate.get());
    }

    QString name;
    Object shown;
    std::unique_ptr<ITweaksDelegate> delegate;
};

// The content above a right-aligned "Restore defaults" button.
QWidget* restoreDefaultsPage(QWidget* content, QWidget* parent, QToolButton** button)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout();
    *button = new QToolButton(page);
    (*button)->setText(ShaderView::tr("Restore defaults"));
    buttons->addWidget(*button, 0, Qt::AlignRight);
    layout->addLayout(buttons);
    return page;
}

GroupWidget* tweaksGroup(QWidget* parent)
{
    auto* group = new GroupWidget(parent);
    // Expanded explicitly, because with the header hidden there is no header for the user to open
    // the group with.
    group->setCollapsed(false);
    group->setHeaderHidden(true);
    return group;
}

} // namespace

// The widgets are plain pointers owned by the Qt parent chain; the two tweaks wrappers, with the
// delegates they hold, belong to this object.
class ShaderView::Impl_
{
public:
    QWidget* shaderSettingsContainer = nullptr;
    QToolButton* undoShader = nullptr;
    QToolButton* redoShader = nullptr;
    ResourceDropZone* shader = nullptr;
    QLineEdit* name = nullptr;
    BookmarkTabs* tabs = nullptr;
    // Accepts words separated by spaces, without any at either end: "My shader" matches, while
    // "shader " and an empty text do not. updateFromData sets the fixup that repairs such texts.
    RegExpValidator validator { QRegularExpression(QStringLiteral("\\S+(\\s+\\S+)*")) };
    QWidget* shaderPage = nullptr;
    GroupWidget* shaderGroup = nullptr;
    QWidget* customPage = nullptr;
    QVBoxLayout* customLayout = nullptr;
    DisplacementTessellationView* shaderDisplacement = nullptr;
    GroupWidget* mdlGroup = nullptr;
    DisplacementTessellationView* mdlDisplacement = nullptr;
    std::unique_ptr<MdlTweaksView> mdlTweaks;
    std::unique_ptr<ShaderTweaksView> shaderTweaks;
    // Becomes null by itself when the controller is destroyed; undoStack then returns null and the
    // button slots do nothing.
    QPointer<QObject> controller;
    // The stack whose canUndo/canRedo the buttons follow.
    QPointer<QUndoStack> followed;

    // Null without a controller, and also for one that is not a DataController, so callers have to
    // check.
    QUndoStack* undoStack() const
    {
        auto* data = qobject_cast<DataController*>(controller.data());
        return data ? data->undoStack() : nullptr;
    }
};

// Builds the fixed rows first, then the tabs, then the wrappers and connections that need those
// widgets. The first updateTabs call comes last.
ShaderView::ShaderView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ShaderView"));
    setWindowTitle(tr("Form"));
    auto* vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(0);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    d.shaderSettingsContainer = new QWidget(this);
    d.shaderSettingsContainer->setObjectName(QStringLiteral("shaderSettingsContainer"));
    vboxLayout->addWidget(d.shaderSettingsContainer, 0, Qt::AlignTop);
    auto* verticalLayout = new QVBoxLayout(d.shaderSettingsContainer);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    const QSizePolicy rowPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* widget = new QWidget(d.shaderSettingsContainer);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    auto* undoLayout = new QHBoxLayout(widget);
    undoLayout->setObjectName(QStringLiteral("undoLayout"));
    undoLayout->setSpacing(4);
    undoLayout->setContentsMargins(0, 0, 0, 0);
    d.undoShader = new QToolButton(widget);
    d.undoShader->setObjectName(QStringLiteral("undoShader"));
    d.undoShader->setText(tr("Undo"));
    d.undoShader->setSizePolicy(rowPolicy);
    undoLayout->addWidget(d.undoShader, 1);
    d.redoShader = new QToolButton(widget);
    d.redoShader->setObjectName(QStringLiteral("redoShader"));
    d.redoShader->setText(tr("Redo"));
    d.redoShader->setSizePolicy(rowPolicy);
    undoLayout->addWidget(d.redoShader, 1);

    d.shader = ResourceDropZone::create(d.shaderSettingsContainer);
    d.shader->setObjectName(QStringLiteral("shader"));
    d.shader->setSizePolicy(rowPolicy);
    verticalLayout->addWidget(d.shader);

    auto* widget1 = new QWidget(d.shaderSettingsContainer);
    widget1->setObjectName(QStringLiteral("widget1"));
    verticalLayout->addWidget(widget1);
    auto* hboxLayout = new QHBoxLayout(widget1);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(4);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Instance name"), widget1);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(rowPolicy);
    hboxLayout->addWidget(label, 1);
    d.name = new QLineEdit(widget1);
    d.name->setObjectName(QStringLiteral("name"));
    hboxLayout->addWidget(d.name, 2);

    d.tabs = new BookmarkTabs(this);
    d.tabs->setObjectName(QStringLiteral("tabs"));
    vboxLayout->addWidget(d.tabs, 1);

    const QIcon shaderIcon(QStringLiteral("style:ImagesGUI/dock_shader_settings.svg"));
    // Reused for both restore buttons, so each one must be connected before the next
    // restoreDefaultsPage call overwrites the pointer.
    QToolButton* reset = nullptr;
    d.shaderGroup = tweaksGroup(this);
    d.shaderPage = restoreDefaultsPage(d.shaderGroup, this, &reset);
    d.tabs->addPage(d.shaderPage, QStringLiteral("shader"), tr("SHADER PARAMETERS"), shaderIcon);
    connect(reset, &QToolButton::released, this, &ShaderView::on_resetShader_clicked);

    auto* customContent = new QWidget(this);
    d.customLayout = new QVBoxLayout(customContent);
    d.customLayout->setSpacing(0);
    d.customLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps the page's content from being made smaller than the custom widget's minimum size.
    d.customLayout->setSizeConstraint(QLayout::SetMinimumSize);
    d.customPage = restoreDefaultsPage(customContent, this, &reset);
    connect(reset, &QToolButton::released, this, &ShaderView::on_resetShader_clicked);
    d.tabs->addPage(d.customPage, QStringLiteral("custom"), tr("SHADER PARAMETERS"), shaderIcon);

    const QIcon displacementIcon(QStringLiteral("style:painteditor/icons/shader_displacement.svg"));
    d.shaderDisplacement = new DisplacementTessellationView(this);
    d.tabs->addPage(
        d.shaderDisplacement, QStringLiteral("displacement"), tr("DISPLACEMENT & TESSELLATION"), displacementIcon);

    d.mdlGroup = tweaksGroup(this);
    d.tabs->addPage(d.mdlGroup, QStringLiteral("mdl"), tr("MDL PARAMETERS"),
        QIcon(QStringLiteral("style:ImagesGUI/dock_iray_settings.svg")));
    d.mdlDisplacement = new DisplacementTessellationView(this);
    // Shares the id "displacement" with the shader's page. The two are not shown together, as
    // updateTabs ties one to mode 1 and the other to mode 2.
    d.tabs->addPage(
        d.mdlDisplacement, QStringLiteral("displacement"), tr("DISPLACEMENT & TESSELLATION"), displacementIcon);

    d.mdlTweaks = std::make_unique<MdlTweaksView>(d.mdlGroup);
    d.shaderTweaks = std::make_unique<ShaderTweaksView>(d.shaderGroup);
    // The parameter edits leave as the panel's own requests, so they reach the shader controller the host
    // connected the panel to and join the instance's history.
    connectSignalsByName(d.shaderTweaks->tweaksView, this);
    // Both displacements are edited on the instance's history, through the shader controller.
    connectSignalsByName(d.shaderDisplacement, this);
    connectSignalsByName(d.mdlDisplacement, this);

    d.shader->setResourcesFilterName(QStringLiteral("Shaders picker"));
    d.name->setValidator(&d.validator);
    d.undoShader->setEnabled(false);
    d.redoShader->setEnabled(false);

    connect(d.shader, &ResourceDropZone::resourceSelected, this, &ShaderView::on_shader_resourceSelected);
    connect(d.name, &QLineEdit::editingFinished, this, &ShaderView::on_name_editingFinished);
    connect(d.undoShader, &QToolButton::clicked, this, &ShaderView::on_undoShader_clicked);
    connect(d.redoShader, &QToolButton::clicked, this, &ShaderView::on_redoShader_clicked);
    // updateTabs reads the mode from this object, hence the reload when it changes. Without an
    // application object the mode counts as 1.
    if (K7GuiApplication_* application = K7GuiApplication_::instance())
        connect(application, &K7GuiApplication_::uiModeChanged, this, &AbstractDataView::reloadData);
    // Has to stay after both wrappers are made: it ends in updateTabs, which uses them, and so
    // gives the tabs their first visibility.
    setMdlData(Object());
}

ShaderView::~ShaderView() = default;

// The controller is a plain QObject, so the connection is made by signal name and checked only at
// run time: the controller must have an undoStackChanged() signal. The direct call at the end sets
// the buttons at once; a null controller disables both.
void ShaderView::setController(QObject* controller)
{
    Impl_& d = *impl_;
    d.controller = controller;
    if (controller)
        connect(controller, SIGNAL(undoStackChanged()), this, SLOT(onUndoStackChanged()));
    onUndoStackChanged();
}

// The MDL parameter edits go straight to this controller, unlike the shader parameters and both
// displacements, which are passed on through the panel's own signals.
void ShaderView::setMdlController(QObject* controller)
{
    connectSlotsByName(impl_->mdlTweaks->tweaksView, controller);
}

// A null widget removes the custom page, and the standard parameter page takes its place when
// there are tweaks.
void ShaderView::setCustomWidget(QWidget* widget)
{
    Impl_& d = *impl_;
    // Deleting a layout item frees only the layout's entry, not the widget in it. The layout must
    // end up empty, because updateTabs takes a count above 0 as a custom widget.
    while (QLayoutItem* item = d.customLayout->takeAt(0))
        delete item;
    if (widget)
        d.customLayout->addWidget(widget, 0, Qt::AlignTop);
    updateTabs();
}

// A null Object, or one without "dispTess", clears the view. The tab's visibility does not depend
// on this data, so updateTabs is not needed.
void ShaderView::setDisplacementData(const Object& shaderData)
{
    impl_->shaderDisplacement->setData(displacementOf(shaderData));
}

void ShaderView::setMdlData(const Object& mdlData)
{
    Impl_& d = *impl_;
    d.mdlTweaks->setData(mdlData);
    d.mdlDisplacement->setData(displacementOf(mdlData));
    updateTabs();
}

// In mode 1 with tweaks and a custom widget, the custom and shader displacement pages show;
// without the widget the standard page replaces the custom one. In mode 2 the MDL page and its
// displacement show if there are MDL tweaks. In any other mode, or without tweaks, the pages are
// hidden, displacement included.
void ShaderView::updateTabs()
{
    Impl_& d = *impl_;
    const int mode = K7GuiApplication_::instance() ? int(K7GuiApplication_::instance()->uiMode()) : 1;
    const bool tweaks = d.shaderTweaks->hasTweaks();
    const bool custom = d.customLayout->count() > 0;
    const bool mdlTweaks = d.mdlTweaks->hasTweaks();
    d.tabs->setPageVisible(d.shaderPage, mode == 1 && tweaks && !custom);
    d.tabs->setPageVisible(d.customPage, mode == 1 && tweaks && custom);
    d.tabs->setPageVisible(d.shaderDisplacement, mode == 1 && tweaks);
    d.tabs->setPageVisible(d.mdlGroup, mode == 2 && mdlTweaks);
    d.tabs->setPageVisible(d.mdlDisplacement, mode == 2 && mdlTweaks);
}

Object ShaderView::mdlData() const
{
    return impl_->mdlTweaks->shown;
}

// Null data skips the name and shader texts but still reaches the tweaks view, which then gets a
// null Object and no shader. A data error is logged, and the tabs are brought up to date in either
// case.
void ShaderView::updateFromData(const Object& shaderData)
{
    Impl_& d = *impl_;
    ResourceShader* resource = nullptr;
    try {
        if (shaderData.isValid()) {
            resource = findResourceByUrl<ResourceShader>(
                ResourceUrl::fromString(QString::fromStdString(shaderData.getByteArray("shaderUrl")), nullptr), 0);
            const QString shown = QString::fromStdString(shaderData.getByteArray("name"));
            {
                // Setting the text from the data must not look like typing to whatever listens to
                // the field.
                const SignalsBlocker blocker(d.name);
                d.name->setText(shown);
            }
            QString text = tr("No shader set");
            // A URL that leads to no shader reads "No shader set"; a shader named "metal" that is
            // outdated reads "metal (Outdated)".
            if (resource)
                text = resource->isOutdated() ? tr("%1 (Outdated)").arg(resource->name()) : resource->name();
            d.shader->setText(text);
            d.shader->setToolTip(text);
            // A name finished with spaces is kept trimmed; an emptied one comes back as the one shown.
            d.validator.setFixup([shown](QString& input) {
                // Trimming comes before the test, so a text of three spaces becomes empty and is
                // replaced by the shown name. The name is captured by value and renewed at each
                // update.
                input = input.trimmed();
                if (input.isEmpty())
                    input = shown;
            });
        }
        d.shaderTweaks->setData(shaderData, resource);
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
    updateTabs();
}

void ShaderView::clearData()
{
    updateFromData(Object());
}

// Resources other than shaders are ignored, and so is a drop while no instance is shown.
void ShaderView::on_shader_resourceSelected(AbstractResource* resource)
{
    auto* shader = qobject_cast<ResourceShader*>(resource);
    if (!shader || !data().isValid())
        return;
    // Whatever the receivers change for this request falls inside one macro. The catch below sits
    // before endMacro, so a data error still closes it.
    emit startMacro(QString());
    try {
        emit set_shader_requested(data(), mdlData(), shader);
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
    emit endMacro();
}

// editingFinished also comes when the field merely loses focus, so an unchanged name must be
// filtered out or it would be requested as an edit.
void ShaderView::on_name_editingFinished()
{
    Impl_& d = *impl_;
    const Object shown = data();
    if (!shown.isValid())
        return;
    try {
        const QString typed = d.name->text().trimmed();
        // With "Metal" stored, typing "Metal " trims to the same name: the field is reset to the
        // stored text and nothing is requested. An emptied field is handled the same way.
        if (typed.isEmpty() || typed.toStdString() == shown.getByteArray("name")) {
            const SignalsBlocker blocker(d.name);
            d.name->setText(QString::fromStdString(shown.getByteArray("name")));
            return;
        }
        emit set_object_primitive_requested(shown, QStringLiteral("name"), Primitive(typed.toStdString()));
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

// Serves the restore buttons of both the standard and the custom page, as either one resets the
// same instance data.
void ShaderView::on_resetShader_clicked()
{
    if (!data().isValid())
        return;
    emit startMacro(QString());
    emit reset_shader_data_requested(data());
    emit endMacro();
}

// Acts on the controller's stack directly and not through a request signal; the buttons then
// follow the stack's own signals.
void ShaderView::on_undoShader_clicked()
{
    if (QUndoStack* stack = impl_->undoStack())
        stack->undo();
}

void ShaderView::on_redoShader_clicked()
{
    if (QUndoStack* stack = impl_->undoStack())
        stack->redo();
}

// Runs when the controller changes and when the controller reports another stack. The connections
// are moved only if the stack really differs, so repeated calls do not connect twice.
void ShaderView::onUndoStackChanged()
{
    Impl_& d = *impl_;
    QUndoStack* stack = d.undoStack();
    if (d.followed != stack) {
        // Null if the followed stack has been destroyed, in which case Qt has already dropped its
        // connections.
        if (d.followed)
            disconnect(d.followed, nullptr, this, nullptr);
        d.followed = stack;
        if (stack) {
            connect(stack, &QUndoStack::canUndoChanged, this, &ShaderView::on_can_undo_changed);
            connect(stack, &QUndoStack::canRedoChanged, this, &ShaderView::on_can_redo_changed);
        }
    }
    // A stack signals only later changes, so the present state is read here. Without a stack both
    // buttons are disabled.
    on_can_undo_changed(stack && stack->canUndo());
    on_can_redo_changed(stack && stack->canRedo());
}

// Called by the stack's signal and directly from onUndoStackChanged, so the button has a single
// place where it is switched.
void ShaderView::on_can_undo_changed(bool canUndo)
{
    impl_->undoShader->setEnabled(canUndo);
}

void ShaderView::on_can_redo_changed(bool canRedo)
{
    impl_->redoShader->setEnabled(canRedo);
}

} // namespace Qvx
