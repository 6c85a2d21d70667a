#pragma once

#include "archive/src/AbstractArchive.h"

#include <QString>

namespace Qvx {

// A view of a sub-folder of another archive, with some of its folders redirected ("linked") to folders
// of the parent. Every access goes through the parent's public operations, so its rules apply too.
// The parent must outlive the view.
class SubArchive : public AbstractArchive
{
public:
    SubArchive(const QUrl& root, AbstractArchive* parent, AccessMode mode);
    ~SubArchive() override;

    // Links the relative `path` of this archive to the same relative path under the parent's root.
    void addLink(const QString& path);
    // Ignored unless the target lies inside the parent but outside this root, and the alias inside it.
    void addLink(const QUrl& target, const QUrl& alias);

    // The parent's URL for one of ours.
    QUrl mapToParent(const QUrl& url) const;

protected:
    bool initialize_() override;
    bool exists_(const QUrl& url) const override;
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override;
    bool close_(QIODevice* device) const override;
    void clear_() override;
    bool isReadOnly_(const QUrl& url) const override;
    bool isCorrupted_() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
