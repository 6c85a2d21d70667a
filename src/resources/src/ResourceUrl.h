#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <string>

namespace Qvx {

class AbstractArchive;
class ResourceContext;

// The name of a resource wherever it is stored or passed around. Three forms:
//   absolute  "resource://<context full name>/<name>[?version=<bytes>]"
//   relative  "/<name>[?version=<bytes>]", meaningful only with the context it carries
//   alias     scheme "resourcealias", carried through untouched: never resolved, converted or looked up.
// A value type, copied freely between threads; the context it points to must outlive it.
//
// Equality compares the archive forms (the URL of the stored entry) while hashing uses the absolute form,
// so an absolute and a relative URL of one resource are equal but hash apart: never mix the two forms as
// keys of one hash table.
class ResourceUrl
{
public:
    ResourceUrl() = default;
    ResourceUrl(const QUrl& url, ResourceContext* context);
    // Parsed in Qt's tolerant mode.
    ResourceUrl(const QString& text, ResourceContext* context);
    // As the text constructor; with a context, a path without its leading "/" gets one.
    static ResourceUrl fromString(const QString& text, ResourceContext* context);
    static ResourceUrl fromParts(const QString& authority, const QString& path, const QByteArray& version);

    const QUrl& url() const { return url_; }
    ResourceContext* context() const { return context_; }

    bool isNull() const;
    bool isAlias() const;
    bool isValid() const;
    // Logs why not on "Url Helpers".
    bool isResolvable() const;
    bool exists() const;
    bool isWritable() const;
    bool hasMetaData() const;

    QUrl absolute() const;
    std::string toStdString() const;
    QString authority() const;
    QString relativePath() const;
    QByteArray version() const;
    AbstractArchive* archive() const;
    QUrl toArchiveUrl() const;
    QUrl toContextRelative(const ResourceContext* context) const;
    std::string toContextRelativeString(const ResourceContext* context) const;
    // "resources/<version>": where archives keep the content of this version.
    QUrl versionDataPath() const;
    // The version names one entry of "resources/": not empty, without "/" or "\\", not "." or "..".
    bool hasPlainVersion() const;
    ResourceUrl versionDataUrl(const AbstractArchive* archive) const;

    QVariantMap readMetaData() const;
    void writeMetaData(const QVariantMap& data) const;

    bool isSameResourceAndVersion(const ResourceUrl& other) const;

    friend bool operator==(const ResourceUrl& a, const ResourceUrl& b);
    friend bool operator!=(const ResourceUrl& a, const ResourceUrl& b) { return !(a == b); }
    friend bool operator<(const ResourceUrl& a, const ResourceUrl& b);

private:
    QUrl url_;
    ResourceContext* context_ = nullptr;
};

uint qHash(const ResourceUrl& url, uint seed = 0);

} // namespace Qvx

template <> struct std::hash<Qvx::ResourceUrl>
{
    size_t operator()(const Qvx::ResourceUrl& url) const noexcept { return Qvx::qHash(url); }
};

Q_DECLARE_METATYPE(Qvx::ResourceUrl)
