#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;

namespace Qvx {

// Draws the whole interface with one application style sheet: the base style "windows", blue links and
// the sheet stored under "style_management/style_sheet_location" (the built-in ":/style.qss" by default).
// With the "style" command-line option, a Style menu loads, reloads and watches other sheets and runs an
// inspector that shows the widget under the mouse. GUI thread only.
class StyleManagement : public QObject
{
    Q_OBJECT

public:
    StyleManagement();
    ~StyleManagement() override;

    static QString settingsKey(); // "style_management/style_sheet_location"
    static QString defaultLocation(); // ":/style.qss"
    QString location() const;

    // Builds the Style menu and hands it to the shell host (in front of Help); returns it. Once.
    QMenu* createMenu();
    QMenu* menu() const;
    QAction* reloadAction() const;
    QAction* loadAction() const;
    QAction* resetAction() const;
    QAction* watchAction() const;
    QAction* debugUIAction() const;
    bool isInspecting() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The dialog choosing a sheet; tests replace it. Gets the parent, caption, start folder and filter.
    using OpenFileDialog = QString (*)(QWidget*, const QString&, const QString&, const QString&);
    static void setOpenFileDialog(OpenFileDialog dialog);

public slots:
    void reload();

private slots:
    void onOpenStyleSheet();
    void onResetStyleSheetPath();
    void onDebugUI();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
