#pragma once

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QWidget>
#include <memory>
#include <utility>

class QLineEdit;

namespace Qvx {

class ShelfPathWidget;

// The editor of shelf locations: the built-in rows ("shelf", the user's; "quarvex", the application's, read
// only; one read-only row per content pack listed in the organisation's "moodpacks"), then the locations
// the user added, each with its name, folder, switch and "Default" choice. Reads and writes the "Shelf"
// group's "pathInfos" and "writableShelf". While a project is open the list cannot be changed.
// GUI thread only.
class ShelfPathsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ShelfPathsWidget(QWidget* parent = nullptr);
    ~ShelfPathsWidget() override;

    // `settings` is inside the "Shelf" group.
    void load(QSettings& settings);
    void save(QSettings& settings);
    // The locations switched on, by name (the first row of a name wins), and the default shelf's name.
    std::pair<QMap<QString, QDir>, QString> shelfLocations() const;
    void setLocationsEditable(bool editable);

    QList<ShelfPathWidget*> rows() const;

signals:
    void settingsChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
