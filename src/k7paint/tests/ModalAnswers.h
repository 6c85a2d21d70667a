#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>

namespace Qvx::test {

// Answers the modal windows a command opens, in order, as the user would: each answer waits until the active
// modal widget carries its name (the object name, or the class name for Qt's file dialogs) and then acts on
// it. `seen` lists the names answered, `unexpected` those of modal widgets no answer was waiting for or that
// their answer left open; those are closed, so a test fails instead of waiting for a user.
class ModalAnswers
{
public:
    ModalAnswers()
        : nativeDialogs_(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
    {
        // Qt's own file dialog, whatever the desktop: a native one has no widgets to answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void then(const QString& name, std::function<void(QWidget*)> answer) { answers_.emplace_back(name, answer); }
    void thenBox(const QString& name, QMessageBox::StandardButton button)
    {
        then(name, [button](QWidget* widget) { qobject_cast<QMessageBox*>(widget)->button(button)->click(); });
    }
    // A file typed into the file dialog and accepted; an empty path cancels it.
    void thenFile(const QString& path) { thenFiles(path.isEmpty() ? QStringList() : QStringList { path }); }
    // Files of one folder typed into the file dialog and accepted; none cancels it.
    void thenFiles(const QStringList& paths)
    {
        then(QStringLiteral("QFileDialog"),
            [paths](QWidget* widget) { acceptFiles(qobject_cast<QFileDialog*>(widget), paths); });
    }
    // Several names go into the name field each in quotes, as the user types them.
    static void acceptFiles(QFileDialog* dialog, const QStringList& paths)
    {
        if (paths.isEmpty()) {
            dialog->reject();
            return;
        }
        // The names are typed into the name field, in the folder the dialog shows. selectFile() would leave
        // the field alone once it has the keyboard focus, which the window manager gives at its own time,
        // and accepting an empty field only enters the folder.
        dialog->setDirectory(QFileInfo(paths.first()).absolutePath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        name->setText(
            names.size() == 1 ? names.first() : QStringLiteral("\"%1\"").arg(names.join(QStringLiteral("\" \""))));
        QMetaObject::invokeMethod(dialog, "accept");
    }
    ~ModalAnswers() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !nativeDialogs_); }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    bool done() const { return answers_.empty(); }
    // Answers nothing more: the command is over.
    void finish() { timer_.stop(); }

    QStringList seen;
    QStringList unexpected;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == ignored_)
            return;
        const QString name = qobject_cast<QFileDialog*>(modal) ? QStringLiteral("QFileDialog") : modal->objectName();
        if (modal == last_) {
            // An answer closes its window at once; one still open a tick later did not take, and would
            // otherwise wait for the user for ever.
            close(modal, name + QStringLiteral(" (not closed by its answer)"));
            return;
        }
        if (answers_.empty() || answers_.front().first != name) {
            // Nobody would answer it: closing it keeps the test from hanging.
            close(modal, name);
            return;
        }
        last_ = modal;
        auto answer = std::move(answers_.front().second);
        answers_.pop_front();
        seen << name;
        answer(modal);
    }
    void close(QWidget* modal, const QString& why)
    {
        if (!unexpected.contains(why))
            unexpected << why;
        ignored_ = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    QTimer timer_;
    std::deque<std::pair<QString, std::function<void(QWidget*)>>> answers_;
    // The window answered last, until it goes, and one closed for want of an answer.
    QPointer<QWidget> last_;
    QPointer<QWidget> ignored_;
    bool nativeDialogs_;
};

} // namespace Qvx::test
