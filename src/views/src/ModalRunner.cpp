/*
 * Forwards each blocking question to the real widget and returns its answer, while one owned slot
 * decides which runner instance() hands out.
 */
#include "views/src/ModalRunner.h"

#include "resourcesview/src/ResourcePicker.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>

namespace Qvx {

namespace {

std::unique_ptr<ModalRunner>& installed()
{
    // A function-local static, so the slot is built at first use and does not depend on the
    // initialisation order of other files.
    static std::unique_ptr<ModalRunner> runner;
    return runner;
}

} // namespace

ModalRunner::~ModalRunner() = default;

AbstractResource* ModalRunner::pickResource(ResourcesFilter& filter, const QPoint& globalPos)
{
    ResourcePicker picker(&filter);
    picker.popup(globalPos);
    return picker.selectedResource();
}

QAction* ModalRunner::execMenu(QMenu& menu, const QPoint& globalPos)
{
    return menu.exec(globalPos);
}

QString ModalRunner::saveFileName(
    QWidget* parent, const QString& caption, const QString& startFolder, const QString& filters)
{
    return QFileDialog::getSaveFileName(parent, caption, startFolder, filters);
}

int ModalRunner::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

ModalRunner& ModalRunner::instance()
{
    static ModalRunner fallback;
    return installed() ? *installed() : fallback;
}

void ModalRunner::install(std::unique_ptr<ModalRunner> runner)
{
    // The assignment destroys the runner installed before, so a reference taken earlier from
    // instance() must not be kept across this call.
    installed() = std::move(runner);
}

} // namespace Qvx
