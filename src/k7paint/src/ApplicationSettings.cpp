#include "k7paint/src/ApplicationSettings.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/SettingsResources.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QAction>
#include <QMenu>

namespace Qvx {

struct ApplicationSettings::Impl_
{
    // The registry goes before the dialog that shows its page.
    std::unique_ptr<SettingsManager_> dialog;
    std::unique_ptr<ShortcutSettings_> shortcuts;
    std::unique_ptr<QAction> settingsAction;
    std::unique_ptr<QAction> quitAction;
};

ApplicationSettings::ApplicationSettings()
    : impl_(std::make_unique<Impl_>())
{
    initSettingsResources();
    impl_->dialog = std::make_unique<SettingsManager_>();
    impl_->shortcuts = std::make_unique<ShortcutSettings_>();
    impl_->dialog->addSettings(impl_->shortcuts.get());
}

ApplicationSettings::~ApplicationSettings()
{
    impl_->quitAction.reset();
    impl_->settingsAction.reset();
    impl_->shortcuts.reset();
    impl_->dialog.reset();
}

void ApplicationSettings::attach(K7GuiApplication_& application)
{
    attachWindow(application);
    connectRestart(application);
    connectApplicationStarted();
}

void ApplicationSettings::connectRestart(K7GuiApplication_& application)
{
    connect(
        impl_->dialog.get(), &SettingsManager_::requestApplicationRestart, &application, &K7GuiApplication_::restart);
}

void ApplicationSettings::connectApplicationStarted()
{
    connect(K7CoreApplication_::instance(), &K7CoreApplication_::applicationStarted, impl_->shortcuts.get(),
        &ShortcutSettings_::onApplicationStarted);
}

void ApplicationSettings::attachWindow(K7GuiApplication_& application)
{
    impl_->shortcuts->setHostWidget(application.mainWindow());

    impl_->settingsAction = std::make_unique<QAction>(tr("Settings..."));
    impl_->settingsAction->setObjectName(QStringLiteral("settings"));
    SettingsManager_* dialog = impl_->dialog.get();
    connect(impl_->settingsAction.get(), &QAction::triggered, dialog, [dialog] { dialog->exec(); });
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

SettingsManager_* ApplicationSettings::dialog() const
{
    return impl_->dialog.get();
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
