/*
 * Creates a menu of debugging commands and answers them by aborting, throwing, saving the window
 * layout or dumping the document. The constructor hands the menu to the GUI application, if there
 * is one, and then adds the actions. The actions are children of this object while the menu is
 * not, so deleting this object empties the menu but leaves it in place.
 */
#include "k7paint/src/DebugMenu.h"

#include "archive/src/AbstractArchive.h"
#include "data/src/XMLDocumentDumper.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <cstdlib>
#include <stdexcept>

namespace Qvx {

DebugMenu::DebugMenu()
    : menu_(new QMenu(tr("Debug")))
{
    menu_->setObjectName(QStringLiteral("debug"));
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->insertMenuBeforeHelp(menu_);
    const auto add = [this](const QString& text, auto slot) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        menu_->addAction(action);
    };
    add(tr("Crash"), &DebugMenu::onCrash);
    // Not caught here: the exception leaves the slot and travels up through Qt's event dispatch.
    add(tr("Unrecoverable error"), [] { throw std::runtime_error(unrecoverableErrorMessage()); });
    add(tr("Save UI state..."), &DebugMenu::onSaveMainWindowUIState);
    add(tr("Dump project"), &DebugMenu::onDumpProject);
}

DebugMenu::~DebugMenu() = default;

QMenu* DebugMenu::menu() const
{
    return menu_;
}

const char* DebugMenu::unrecoverableErrorMessage()
{
    return "Lorem ipsum dolor sit amet, paulo saperet partiendo mei ei.";
}

void DebugMenu::onCrash()
{
    std::abort();
}

void DebugMenu::onSaveMainWindowUIState()
{
    // A cancelled dialog returns an empty string, and nothing is saved then.
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr, tr("Save UI state to file: select folder"), QString(), QFileDialog::ShowDirsOnly);
    K7GuiApplication_* gui = K7GuiApplication_::instance();
    if (!folder.isEmpty() && gui)
        gui->mainWindow()->saveUIState(folder);
}

void DebugMenu::onDumpProject()
{
    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    K7PaintProject* project = core ? core->project() : nullptr;
    const Object document = K7AppState::instance()->document();
    if (!project || !document.isValid() || !project->archive())
        return;
    // toLocalFile() gives an empty path for a URL that is not a local file, and nothing is dumped
    // then. The dumper receives the project file's own path, with no suffix added here.
    const QString path = project->archive()->url().toLocalFile();
    if (path.isEmpty())
        return;
    XMLDocumentDumper dumper(path);
    document.accept(dumper);
}

} // namespace Qvx
