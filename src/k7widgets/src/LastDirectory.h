#pragma once

#include <QString>

// The folder of the last file picked, shared by the file pickers and the open-file dialogs: they start in
// lastDirectory() and hand the chosen file to rememberDirectory(). Kept in the application's settings under a
// key the start-up sets. GUI thread only.
namespace Qvx {

// Called once by the start-up: the settings key ("resource_import/files_location") and the folder to answer
// while nothing is stored.
void setLastDirectorySettings(const QString& key, const QString& defaultFolder);
// The stored folder, or the default one.
QString lastDirectory();
// Stores the absolute folder of `filePath`; nothing before the key is set or for an empty path.
void rememberDirectory(const QString& filePath);

} // namespace Qvx
