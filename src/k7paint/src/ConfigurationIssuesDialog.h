#pragma once

#include "k7paint/src/ConfigurationIssuesCheck.h"

#include <QDialog>
#include <QPair>
#include <memory>

namespace Qvx {

// The graphics-configuration check's findings, each in its titled box with a warning icon: the disk space,
// an OpenGL failure (then only "Quit" remains), the GPU and its driver, the GPU hang-recovery delay. exec()
// gives 1 for "Continue anyway", 0 for "Quit" or any other close. Shows only what it is given.
class ConfigurationIssuesDialog : public QDialog
{
    Q_OBJECT

public:
    ConfigurationIssuesDialog(GpuIssue gpuIssue, int tdrIssue, bool openGlFailed,
        const QPair<QString, QString>& lowDisk, const SystemInfo::OpenGlInfo& openGlInfo, const QString& openGlError,
        bool showMainGpuHint, QWidget* parent = nullptr);
    ~ConfigurationIssuesDialog() override;

    bool dontAskAgain() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
