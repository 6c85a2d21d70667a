#pragma once

#include "k7applicationstate/src/ProjectSettings.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace Qvx {

// The shelves that templates are kept on, as the template helpers see them: every registered shelf's name and
// folder, and the default shelf's folder. Until the shelves exist the application has the null one, which
// answers none.
class TemplateShelves
{
public:
    virtual ~TemplateShelves();
    // Shelf name -> its folder.
    virtual QMap<QString, QString> shelfFolders() const = 0;
    // Empty when no default shelf is registered.
    virtual QString defaultShelfFolder() const = 0;
};

// The shelves of the run (never null; the null shelves when none were set). Main thread.
const TemplateShelves& templateShelves();
// Replaces them; null restores the null shelves.
void setTemplateShelves(std::shared_ptr<const TemplateShelves> shelves);

// Shelf name -> absolute paths of the ".tlt" files lying in a folder named "templates" of that shelf, or below
// one; shelves without templates have no entry. The shelf root itself is never searched for files.
QMap<QString, QStringList> availableTemplates();

// The project settings stored in a template, read through the project's own reading of settings; empty
// settings when the file cannot be read.
ProjectSettings readTemplateSettings(const QString& path);

// Whether a file or folder exists at `path`; the absolute form of `path`.
bool fileExists(const QString& path);
QString absolutePath(const QString& path);

} // namespace Qvx
