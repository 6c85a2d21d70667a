#pragma once

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <memory>

namespace Qvx {

class ProjectManagement;

// The dialog a user meets after start-up: a banner, six large buttons to the tutorials, the documentation,
// the maker's site and forum, the default sample project and more samples, and "Do not display again". Lives
// for one exec(). GUI thread only.
class WelcomeScreen : public QDialog
{
    Q_OBJECT

public:
    WelcomeScreen(QWidget* parent, ProjectManagement* projectManagement, bool dontDisplayAgain);
    ~WelcomeScreen() override;

    bool dontDisplayAgain() const;
    // Rescales the banner from its full-size picture whenever its label is resized; never consumes the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_tutorials_clicked();
    void on_website_clicked();
    void on_doc_clicked();
    void on_forums_clicked();
    void on_samples_clicked();
    void on_moreSamples_clicked();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Decides when the welcome screen shows: two event-loop turns after the application started, unless the
// user chose not to see it again ("WelcomeScreen/dontDisplay"); always from the Help menu's entry. Made once
// by start-up; no parent.
class WelcomeScreenPlugin : public QObject
{
    Q_OBJECT

public:
    WelcomeScreenPlugin(ProjectManagement* projectManagement, bool autoShow);
    ~WelcomeScreenPlugin() override;

    static QString dontDisplayKey(); // "WelcomeScreen/dontDisplay"

public slots:
    void onApplicationStarted();
    void displayWelcomeScreen();
    void displayWelcomeScreenChecked();

private:
    void showWelcomeScreen(bool force);

    QPointer<ProjectManagement> projectManagement_;
    bool autoShow_;
};

} // namespace Qvx
