#include "tavrelair/src/PackageArchive.h"

#include "tavrelair/src/TextEncoding.h"

#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <locale.h>
#include <stdexcept>

namespace TavrelAir {

namespace {

struct EntryInfo
{
    std::u16string name;
    // -1 when the archive declares no size.
    std::int64_t size = -1;
    bool isFolder = false;
};

// libarchive turns the archive's UTF-16 names into the character set of the current locale, and fails on
// names that the locale cannot spell ("C" spells no accent). Reading under a UTF-8 locale on this thread
// keeps every name whatever locale the application runs in.
class ScopedUtf8Locale
{
public:
    ScopedUtf8Locale()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8)
            previous_ = uselocale(utf8);
    }
    ~ScopedUtf8Locale()
    {
        if (previous_)
            uselocale(previous_);
    }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    locale_t previous_ = locale_t(nullptr);
};

} // namespace

struct PackageArchive::Impl_
{
    std::istream* stream = nullptr;
    bool opened = false;
    std::vector<EntryInfo> entries;
    // The reading session and its cursor: `headersRead` headers were read; the last one's data is unread
    // while `dataPending` is set.
    archive* reader = nullptr;
    std::uint32_t headersRead = 0;
    bool dataPending = false;
    std::vector<char> readBuffer = std::vector<char>(64 * 1024);

    ~Impl_() { endSession(); }

    static la_ssize_t readCallback(archive*, void* client, const void** buffer)
    {
        auto* self = static_cast<Impl_*>(client);
        self->stream->read(self->readBuffer.data(), std::streamsize(self->readBuffer.size()));
        *buffer = self->readBuffer.data();
        return la_ssize_t(self->stream->gcount());
    }

    static la_int64_t seekCallback(archive*, void* client, la_int64_t offset, int whence)
    {
        auto* self = static_cast<Impl_*>(client);
        self->stream->clear();
        const std::ios_base::seekdir dir
            = whence == SEEK_CUR ? std::ios_base::cur : (whence == SEEK_END ? std::ios_base::end : std::ios_base::beg);
        self->stream->seekg(offset, dir);
        const std::streamoff position = self->stream->tellg();
        return position < 0 ? ARCHIVE_FATAL : la_int64_t(position);
    }

    bool beginSession()
    {
        endSession();
        if (!stream)
            return false;
        stream->clear();
        stream->seekg(0, std::ios_base::beg);
        reader = archive_read_new();
        if (!reader)
            return false;
        archive_read_support_format_7zip(reader);
        archive_read_set_read_callback(reader, &Impl_::readCallback);
        archive_read_set_seek_callback(reader, &Impl_::seekCallback);
        archive_read_set_callback_data(reader, this);
        if (archive_read_open1(reader) != ARCHIVE_OK) {
            endSession();
            return false;
        }
        return true;
    }

    void endSession()
    {
        if (reader)
            archive_read_free(reader);
        reader = nullptr;
        headersRead = 0;
        dataPending = false;
    }

    // The next header of the session; false at the end or on an error.
    bool nextHeader(archive_entry** entry)
    {
        const int status = archive_read_next_header(reader, entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return false;
        ++headersRead;
        dataPending = true;
        return true;
    }

    bool openArchive()
    {
        ScopedUtf8Locale utf8;
        entries.clear();
        opened = true;
        if (!beginSession())
            return false;
        archive_entry* entry = nullptr;
        std::vector<EntryInfo> found;
        for (;;) {
            const int status = archive_read_next_header(reader, &entry);
            if (status == ARCHIVE_EOF)
                break;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                endSession();
                return false;
            }
            EntryInfo info;
            const char* utf8 = archive_entry_pathname_utf8(entry);
            try {
                info.name = utf8ToWide(utf8 ? utf8 : "");
            } catch (const std::range_error&) {
                endSession();
                return false;
            }
            if (archive_entry_size_is_set(entry))
                info.size = archive_entry_size(entry);
            info.isFolder = archive_entry_filetype(entry) == AE_IFDIR;
            // Folders are named as the archive stores them, without the slash libarchive adds.
            if (info.isFolder && !info.name.empty() && info.name.back() == u'/')
                info.name.pop_back();
            found.push_back(std::move(info));
        }
        // The walk consumed the session: the first extraction starts a new one.
        endSession();
        entries = std::move(found);
        return true;
    }

    // Positions the session at the data of entry `index`.
    bool seekEntry(std::uint32_t index)
    {
        const bool atEntry = reader && dataPending && headersRead == index + 1;
        if (atEntry)
            return true;
        if (!reader || headersRead > index) {
            if (!beginSession())
                return false;
        }
        archive_entry* entry = nullptr;
        while (headersRead < index + 1) {
            // Entries passed over are decoded, not skipped: libarchive's skip inside a solid block leaves the
            // block's decoder unable to deliver the entries after it ("Truncated 7-Zip file body").
            if ((dataPending && !discardData()) || !nextHeader(&entry)) {
                endSession();
                return false;
            }
        }
        return true;
    }

    bool discardData()
    {
        dataPending = false;
        char chunk[64 * 1024];
        la_ssize_t n;
        while ((n = archive_read_data(reader, chunk, sizeof chunk)) > 0) { }
        return n == 0;
    }

    bool readData(std::int64_t declared, std::vector<char>& out)
    {
        std::vector<char> data;
        if (declared > 0)
            data.reserve(std::size_t(std::min<std::int64_t>(declared, 1 << 20)) + 1);
        char chunk[64 * 1024];
        dataPending = false;
        for (;;) {
            const la_ssize_t n = archive_read_data(reader, chunk, sizeof chunk);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (data.size() + std::size_t(n) > maxEntrySize)
                return false;
            data.insert(data.end(), chunk, chunk + n);
        }
        if (declared >= 0 && std::int64_t(data.size()) < declared)
            return false;
        data.push_back('\0');
        out.swap(data);
        return true;
    }
};

PackageArchive::PackageArchive()
    : impl_(std::make_unique<Impl_>())
{
}

PackageArchive::~PackageArchive() = default;

std::unique_ptr<PackageArchive> PackageArchive::open(std::istream& stream)
{
    auto archive = std::make_unique<PackageArchive>();
    archive->tryOpen(stream);
    return archive;
}

PackageArchive& PackageArchive::openInPlace(std::istream& stream)
{
    tryOpen(stream);
    return *this;
}

bool PackageArchive::tryOpen(std::istream& stream)
{
    close();
    impl_->stream = &stream;
    return impl_->openArchive();
}

void PackageArchive::setStream(std::istream& stream)
{
    impl_->stream = &stream;
}

std::uint32_t PackageArchive::entryCount() const
{
    return static_cast<std::uint32_t>(impl_->entries.size());
}

bool PackageArchive::entryName(std::uint32_t index, std::u16string& name) const
{
    if (index >= impl_->entries.size())
        return false;
    name = impl_->entries[index].name;
    return true;
}

bool PackageArchive::isFolder(std::uint32_t index) const
{
    return index < impl_->entries.size() && impl_->entries[index].isFolder;
}

bool PackageArchive::findEntry(const std::u16string& name, std::uint32_t& index) const
{
    for (std::uint32_t i = 0; i < impl_->entries.size(); ++i) {
        if (impl_->entries[i].name == name) {
            index = i;
            return true;
        }
    }
    return false;
}

bool PackageArchive::extract(std::uint32_t index, std::vector<char>& bytes)
{
    if (index >= impl_->entries.size())
        return false;
    const EntryInfo& entry = impl_->entries[index];
    if (entry.isFolder) {
        bytes.assign(1, '\0');
        return true;
    }
    const std::int64_t declared = entry.size;
    if (declared > std::int64_t(maxEntrySize))
        return false;
    ScopedUtf8Locale utf8;
    if (!impl_->seekEntry(index))
        return false;
    if (!impl_->readData(declared, bytes)) {
        // The session may stand anywhere inside the entry now; the next extraction starts afresh.
        impl_->endSession();
        return false;
    }
    return true;
}

bool PackageArchive::isOpen() const
{
    return impl_->opened;
}

void PackageArchive::close()
{
    impl_->endSession();
    impl_->entries.clear();
    impl_->opened = false;
}

} // namespace TavrelAir
