#pragma once

// The form that brings files from disk into the application as resources: the user collects files (file
// dialog, drops of files or folders), gives each a usage and an optional prefix, picks the session, the open
// project or the default shelf, and imports. Every listed file loads on the global thread pool from the moment
// it is listed, so the import only hands ready resources over. GUI thread only; the rows' loads are cancelled
// and waited for before the widget goes.

#include <QStringList>
#include <QWidget>
#include <memory>

class QDropEvent;

namespace Qvx {

class ImportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ImportWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ImportWidget() override;

    // Adds a row for every importable file not yet listed; unknown kinds and duplicates are left out silently.
    void addPaths(const QStringList& paths);
    // The local files of the drag that can be imported, folders walked five levels deep; may hold duplicates.
    static QStringList importablePaths(const QDropEvent* event);

    // Installed by the host on its dialog: drags of importable files are accepted, drops added.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void importStarted();
    void importFinished();

private slots:
    void do_import();
    void add_files();
    void del_files();

private:
    class Imp_;
    std::unique_ptr<Imp_> imp_;
};

} // namespace Qvx
