#pragma once

#include <QDialog>

namespace Qvx {

// The modal credit of the post-effects middleware: its logo, a short text whose two links open the desktop's
// browser, the vendor's logo and Ok. The link targets are the settings "PostEffects/productUrl" and
// "PostEffects/vendorUrl", empty by default.
class YebisAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit YebisAboutDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

} // namespace Qvx
