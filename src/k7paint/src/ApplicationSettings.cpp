/*
 * Builds the preferences dialog with its two pages and joins them to the rest of the program. The
 * constructor makes the General page, applies its stored language, adds both pages to the dialog
 * and lets the background and the viewers ask the page through callbacks. Once the window exists,
 * attachWindow makes the menu actions, and the two connect methods link the restart request and
 * the started signal. Tear-down first cuts what reaches into the page, then releases the page.
 */
#include "k7paint/src/ApplicationSettings.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/GeneralSettings.h"
#include "k7settings/src/Language.h"
#include "k7settings/src/SVTHardwareAccelerationService.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/SettingsResources.h"
#include "k7settings/src/ShortcutSettings.h"
#include "painteditor/src/BackgroundColorSource.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "resources/src/ResourceUrl.h"
#include "resourcesview/src/DropZoneWidget.h"
#include "shaders/src/ResourceShader.h"

#include <QAction>
#include <QMenu>
#include <QReadLocker>

namespace Qvx {

namespace {

// The viewport background's colours: the General page's buttons, followed live.
class GeneralBackgroundColors : public BackgroundColorSource
{
public:
    explicit GeneralBackgroundColors(GeneralSettings_& page)
        : page_(page)
    {
        // Signal to signal: a change on the page is passed on as this source's own, so listeners
        // need not know the page.
        connect(&page, &GeneralSettings_::backgroundColorChanged, this, &BackgroundColorSource::backgroundColorChanged);
    }
    QColor topBackgroundColor() const override { return page_.topBackgroundColor(); }
    QColor bottomBackgroundColor() const override { return page_.bottomBackgroundColor(); }

private:
    // Borrowed, so the page must outlive this object; colours are read from it at each call and
    // not stored.
    GeneralSettings_& page_;
};

// The General page's preview-shader zone: drops and the picker offer shaders only.
QWidget* makeShaderSelect(QWidget* parent)
{
    // A Qt parent owns the zone and deletes it, so it is not held by a smart pointer here.
    auto* zone = new DropZoneWidget(parent);
    zone->setFrameShape(QFrame::StyledPanel);
    zone->setFrameShadow(QFrame::Raised);
    zone->setResourcesFilterName(QStringLiteral("Shaders picker"));
    return zone;
}

// Gives the archive form of a shader's URL. Null and resources of another class both fail the cast
// and give an empty string.
QString shaderArchiveUrl(AbstractResource* resource)
{
    if (!qobject_cast<ResourceShader*>(resource))
        return QString();
    // Held until the return expression is done, so the URL and the context are read under one lock
    // and belong together.
    QReadLocker lock(resource->readWriteLock());
    return ResourceUrl(resource->resourceUrl().url(), resource->context()).toArchiveUrl().toString();
}

} // namespace

struct ApplicationSettings::Impl_
{
    // The pages go before the dialog that shows them, and the sparse-texture judgement after the page.
    SVTHardwareAccelerationService acceleration;
    std::unique_ptr<SettingsManager_> dialog;
    std::unique_ptr<GeneralSettings_> general;
    std::unique_ptr<ShortcutSettings_> shortcuts;
    std::unique_ptr<GeneralBackgroundColors> backgroundColors;
    // The actions have no Qt parent and a menu does not take ownership of an added action, so
    // these pointers alone delete them. Both are null until attachWindow.
    std::unique_ptr<QAction> settingsAction;
    std::unique_ptr<QAction> quitAction;
};

ApplicationSettings::ApplicationSettings()
    : impl_(std::make_unique<Impl_>())
{
    initSettingsResources();
    impl_->general = std::make_unique<GeneralSettings_>();
    impl_->general->setShaderSelectFactory(makeShaderSelect);
    impl_->general->setShaderUrlResolver(shaderArchiveUrl);
    impl_->general->setSparseTextureAcceleration(&impl_->acceleration);
    {
        // The language is installed before any window, the dialog included, so every text is made translated.
        const std::unique_ptr<QSettings> stored(SettingsManager_::settingsFor(impl_->general.get()));
        applyLanguage(GeneralSettings_::storedLanguage(*stored));
    }
    impl_->dialog = std::make_unique<SettingsManager_>();
    impl_->dialog->addSettings(impl_->general.get());
    impl_->shortcuts = std::make_unique<ShortcutSettings_>();
    impl_->dialog->addSettings(impl_->shortcuts.get());

    // The viewers and the background read the page as they need a value; they are made after it.
    GeneralSettings_* page = impl_->general.get();
    impl_->backgroundColors = std::make_unique<GeneralBackgroundColors>(*page);
    BackgroundColorSource::install(impl_->backgroundColors.get());
    PaintViewerCoreServices& viewers = PaintViewerCoreServices::installed();
    viewers.cameraSensitivities = [page] { return page->cameraSensitivities(); };
    viewers.onlySelectedMaterialWhenPainting = [page] { return page->showOnlySelectedMaterial(); };
    viewers.keyboardHelperEnabled = [page] { return page->showKeyboardHelper(); };
    viewers.orientationWidgetEnabled = [page] { return page->showOrientationWidget(); };
}

ApplicationSettings::~ApplicationSettings()
{
    // The four callbacks capture the page's raw address, and a call after the page is gone would
    // read freed memory, so they are emptied before anything is released.
    PaintViewerCoreServices& viewers = PaintViewerCoreServices::installed();
    viewers.cameraSensitivities = nullptr;
    viewers.onlySelectedMaterialWhenPainting = nullptr;
    viewers.keyboardHelperEnabled = nullptr;
    viewers.orientationWidgetEnabled = nullptr;
    // The source is uninstalled before it is deleted, and deleted before the page it refers to.
    BackgroundColorSource::install(nullptr);
    impl_->backgroundColors.reset();
    impl_->quitAction.reset();
    impl_->settingsAction.reset();
    impl_->shortcuts.reset();
    impl_->general.reset();
    // The acceleration service is a plain member, so it goes only with impl_ itself, after this
    // body has ended.
    impl_->dialog.reset();
}

// Suits a caller with nothing to do between the steps; start-up calls them one by one, with its
// own work in between.
void ApplicationSettings::attach(K7GuiApplication_& application)
{
    attachWindow(application);
    connectRestart(application);
    connectApplicationStarted();
}

void ApplicationSettings::connectRestart(K7GuiApplication_& application)
{
    // The dialog is the sender and the application the receiver, so Qt drops the link when either
    // is destroyed.
    connect(
        impl_->dialog.get(), &SettingsManager_::requestApplicationRestart, &application, &K7GuiApplication_::restart);
}

void ApplicationSettings::connectApplicationStarted()
{
    // The core application must exist by now, and the link must be made before it emits the
    // signal, or the registry misses the start.
    connect(K7CoreApplication_::instance(), &K7CoreApplication_::applicationStarted, impl_->shortcuts.get(),
        &ShortcutSettings_::onApplicationStarted);
}

void ApplicationSettings::attachWindow(K7GuiApplication_& application)
{
    impl_->shortcuts->setHostWidget(application.mainWindow());

    impl_->settingsAction = std::make_unique<QAction>(tr("Settings..."));
    impl_->settingsAction->setObjectName(QStringLiteral("settings"));
    SettingsManager_* dialog = impl_->dialog.get();
    // The dialog is also the connection's context object, so the lambda's captured pointer is not
    // used once the dialog is destroyed.
    connect(impl_->settingsAction.get(), &QAction::triggered, dialog, [dialog] { dialog->exec(); });
    // Without an Edit menu the action is still made and settingsAction() returns it, but it is not
    // added to a menu here.
    if (QMenu* edit = application.menu(K7GuiApplication_::EDIT_MENU)) {
        edit->addSeparator();
        edit->addAction(impl_->settingsAction.get());
    }

    impl_->quitAction = std::make_unique<QAction>(tr("Quit"));
    impl_->quitAction->setObjectName(QStringLiteral("QUIT"));
    connect(impl_->quitAction.get(), &QAction::triggered, &application, &K7GuiApplication_::quit);
    application.addActionToMenu(K7GuiApplication_::FILE_MENU, impl_->quitAction.get(), K7GuiApplication_::APPEND);
    registerDefaultShortcut(impl_->quitAction.get());
}

// Like the accessors below, returns a borrowed pointer that must not be deleted or kept beyond
// this object's life.
SettingsManager_* ApplicationSettings::dialog() const
{
    return impl_->dialog.get();
}

GeneralSettings_* ApplicationSettings::general() const
{
    return impl_->general.get();
}

ShortcutSettings_* ApplicationSettings::shortcuts() const
{
    return impl_->shortcuts.get();
}

QAction* ApplicationSettings::settingsAction() const
{
    return impl_->settingsAction.get();
}

QAction* ApplicationSettings::quitAction() const
{
    return impl_->quitAction.get();
}

} // namespace Qvx
