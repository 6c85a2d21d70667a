#pragma once

#include "archive/src/AbstractArchive.h"

namespace Qvx {

// The Qt resources compiled into the application ("qt:///..." roots); always read-only.
class QtResourceArchive : public AbstractArchive
{
public:
    explicit QtResourceArchive(const QUrl& root);
    ~QtResourceArchive() override;

    // qt:/icons/a.png -> ":/icons/a.png"
    static QString resourcePath(const QUrl& url);

protected:
    bool initialize_() override;
    bool exists_(const QUrl& url) const override;
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override;
    bool close_(QIODevice* device) const override;
    void clear_() override;
    bool isReadOnly_(const QUrl& url) const override;
};

} // namespace Qvx
