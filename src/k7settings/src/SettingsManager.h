#pragma once

#include <QDialog>
#include <QSettings>
#include <memory>

namespace Qvx {

class AbstractSettings;

// The preferences dialog: a column of page icons and the selected page. It drives the pages through
// AbstractSettings only: OK saves every page and asks for a restart when one needs it, Cancel reloads every
// page, and an invalid page disables OK and fills the error banner. The single instance of the application is
// made by start-up before the main window and lives until the end; it does not own the pages. GUI thread only.
class SettingsManager_ : public QDialog
{
    Q_OBJECT

public:
    SettingsManager_();
    ~SettingsManager_() override;

    // The dialog start-up made; null before and after.
    static SettingsManager_* instance();

    // Adds `settings` as the last page and loads it from its group.
    void addSettings(AbstractSettings* settings);
    // A settings object of the application's store inside the group of `settings`; the caller deletes it.
    static QSettings* settingsFor(const AbstractSettings* settings);

signals:
    void requestApplicationRestart();

public slots:
    void accept() override;
    void reject() override;
    void onSettingsValidityChanged();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
