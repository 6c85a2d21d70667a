#pragma once

#include "k7applicationstate/src/CloseListener.h"
#include "k7applicationstate/src/ProjectSettings.h"

#include <QObject>
#include <QUrl>
#include <memory>

namespace Qvx {

// The File menu's project commands and the questions around them: new, open (browsed, sample, recent), close,
// the saves, save as template and clean, each turned into calls on the core application; the recent-files list
// in the settings store; the unsaved-changes question before anything closes the project, which also answers
// the main window's close; and the start-up project the command line asks for, made once the application has
// started. Made once by start-up after the main window and the settings, on the main thread; lives until
// shut-down. Its actions are its children, named after their commands.
class ProjectManagement : public QObject, public CloseListener
{
    Q_OBJECT

public:
    ProjectManagement(bool useDefaultProject, bool showDebugActions);
    ~ProjectManagement() override;

    void setCommandLineSettings(const ProjectSettings& settings);
    void setCommandLineProjectUrl(const QUrl& url);

    // Asks about unsaved changes and closes the project; false when the user keeps it.
    bool canClose() override;

    // The settings of the project "--default-project" makes: the built-in mesh and its seven maps.
    static ProjectSettings defaultProjectSettings();

    class Impl_;

public slots:
    // Closes the open project (asking first), then opens the project file at `projectUrl`.
    void openProject(const QUrl& projectUrl);
    // The new-project dialog with `projectUrl` as its mesh.
    void newProject(const QUrl& projectUrl);
    void onOpenSamples();

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
