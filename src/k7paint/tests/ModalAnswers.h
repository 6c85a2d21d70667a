#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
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
// it. `seen` lists the names answered, `unexpected` those of modal widgets no answer was waiting for.
class ModalAnswers
{
public:
    ModalAnswers()
    {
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
    void thenFile(const QString& path)
    {
        then(QStringLiteral("QFileDialog"), [path](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // The folder first: a name typed into the dialog is taken in the folder it shows.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    bool done() const { return answers_.empty(); }
    // Answers nothing more: the command is over.
    void finish() { timer_.stop(); }

    QStringList seen;
    QStringList unexpected;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || modal == ignored_)
            return;
        const QString name = qobject_cast<QFileDialog*>(modal) ? QStringLiteral("QFileDialog") : modal->objectName();
        if (answers_.empty() || answers_.front().first != name) {
            if (!unexpected.contains(name))
                unexpected << name;
            ignored_ = modal;
            // Nobody would answer it: closing it keeps the test from hanging.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->reject();
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        last_ = modal;
        auto answer = std::move(answers_.front().second);
        answers_.pop_front();
        seen << name;
        answer(modal);
    }

    QTimer timer_;
    std::deque<std::pair<QString, std::function<void(QWidget*)>>> answers_;
    // The window answered last, until it goes, and one that no answer waited for.
    QPointer<QWidget> last_;
    QPointer<QWidget> ignored_;
};

} // namespace Qvx::test
