#pragma once

#include "k7settings/src/AbstractSettings.h"

#include <memory>

namespace Qvx {

class ShelfPathsWidget;

// The preferences page "Shelf": the shelf locations editor. Loading registers the configured shelves with the
// shelf agent (without crawling: start-up crawls them); saving writes the locations and applies them at once,
// crawling new shelves. One page per process, made by the shelf module on first need. GUI thread only.
class ShelfSettings_ : public AbstractSettings
{
    Q_OBJECT

public:
    ShelfSettings_();
    ~ShelfSettings_() override;

    // The page of the process, made on first need; it lives until the process ends, since the preferences
    // dialog keeps its pages to the end.
    static ShelfSettings_* instance();
    // Adds the page to the preferences dialog once, and makes its locations editable only while no project
    // is open.
    static void registerWithPreferences();

    QString title() const override;
    QString name() const override;
    QIcon icon() const override;
    QIcon warningIcon() const override;
    bool isValid() const override;
    void load(QSettings& settings) override;
    bool save(QSettings& settings) override;
    QWidget* createWidget() override;

    void setLocationsEditable(bool editable);
    // Unregisters the shelves that disappeared or moved, registers the new ones, sets the default shelf.
    // Nothing without a shelf agent.
    void apply(bool crawl);
    // Null until the page widget was built.
    ShelfPathsWidget* pathsWidget() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
