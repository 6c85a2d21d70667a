#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QUrl;

namespace Qvx {

// The About dialog: the application's icon, name, version and build, the release notes and the maker's site,
// a button that copies the version and build for problem reports, and the credits (the licences of the
// libraries used) shown on request below. With "QVX_LIMNEX_ENHANCED_ABOUT" in the environment the build's
// revision links to the source history. Built by the Help menu for one exec(). GUI thread only.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Where the credits and the licence files are: "licenses" of the resources folder, else the one of the
    // sources.
    static QString licensesFolder();

private slots:
    void on_copyVersionButton_pressed();
    void on_creditsButton_pressed();
    void onCreditsLinkClicked(const QUrl& link);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
