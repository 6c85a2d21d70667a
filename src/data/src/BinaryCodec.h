#pragma once

#include "data/src/IDataSerializer.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qvx {

namespace PaintData {
class DataContentBase;
struct ClassDescriptor;
} // namespace PaintData

class DataClassType;
class DynamicValue;
class Object;
class Primitive;
class Struct;

// The binary format of every versioned document and preset, little-endian throughout:
//   header:  u32 magic 0x1B7C2FDD, u32 format version 0, u32 data version
//   value:   u8 tag (a DataType code) and a body chosen by the tag
//   object (18) and struct (20) bodies: u8 null flag (0x00 live, 0xFF null; a null body ends here),
//            u32 end position, string class name, u16 member count, then (string name, value) per member in
//            ascending byte order of the names
//   arrays:  struct array (17) and object array (19): u32 end position, u32 count, then count elements, each a
//            tag (20 or 18) and a body
//   strings: u32 byte count and the bytes
// End positions are the stream positions just past the value (truncated to 32 bits), patched in place.
constexpr uint32_t BinaryMagic = 0x1B7C2FDD;
constexpr uint32_t BinaryFormatVersion = 0;

// Writes records to a seekable output stream. Pending bytes are held in a window of bounded size so that the
// end positions of small values are patched in memory; values that started before the window are patched by
// seeking back. Failures of the stream are raised as DataException.
class BinaryEncoder
{
public:
    explicit BinaryEncoder(std::ostream& out);
    BinaryEncoder(const BinaryEncoder&) = delete;
    BinaryEncoder& operator=(const BinaryEncoder&) = delete;
    ~BinaryEncoder();

    void writeHeader(uint32_t dataVersion);
    void writeObject(const Object& object);
    void writeStruct(const Struct& value);
    void writePrimitive(const Primitive& primitive);
    void writeString(const std::string& bytes);
    void writeBool(bool value);
    // Hands every pending byte to the stream and checks it; DataException "Cannot write data" on failure.
    void finish();

    // The stream position of the next byte.
    uint64_t position() const { return start_ + window_.size(); }

private:
    void writeBytes(const void* bytes, std::size_t size);
    template <typename T> void writeScalar(T value) { writeBytes(&value, sizeof(T)); }
    uint64_t beginPatch();
    void endPatch(uint64_t notedPosition);
    void writeField(int dataType, const void* address);
    void writeObjectInstance(const PaintData::DataContentBase* instance);
    void writeStructFields(const void* base, const DataClassType& type);
    const DataClassType& classOf(const PaintData::ClassDescriptor* descriptor);
    void flushWindow();
    [[noreturn]] void fail();

    std::ostream& out_;
    std::streambuf* buffer_;
    uint64_t start_ = 0; // stream position of window_[0]
    std::vector<char> window_;
    // Registered classes by their static records, valid for the registry generation they were looked up in: an
    // encoder kept while the registry is replaced looks its classes up again.
    std::unordered_map<const PaintData::ClassDescriptor*, const DataClassType*> classes_;
    uint64_t generation_;
};

// Reads records into a schema-free tree. Every length and count is bounded by the bytes the stream still holds
// and nesting is bounded, so a damaged stream raises DataException "Cannot decode data" rather than allocating
// without bound or running off the end.
class BinaryDecoder
{
public:
    explicit BinaryDecoder(std::istream& in);
    BinaryDecoder(const BinaryDecoder&) = delete;
    BinaryDecoder& operator=(const BinaryDecoder&) = delete;

    void readValue(DynamicValue& target);
    void readArray(DynamicValue& target);
    void readDictionary(DynamicValue& target);
    void readPrimitive(uint8_t tag, DynamicValue& target);
    void readString(std::string& target);

    // Deepest nesting of objects, structs and arrays accepted.
    static constexpr int MaxDepth = 512;

private:
    void readBytes(void* target, std::size_t size);
    template <typename T> T readScalar()
    {
        T value;
        readBytes(&value, sizeof(T));
        return value;
    }
    void checkRemaining(uint64_t bytes) const;

    std::istream& in_;
    std::streambuf* buffer_;
    uint64_t remaining_; // bytes left in the stream, or the largest value when the stream cannot tell
    int depth_ = 0;
    std::string name_; // scratch for member names
};

// Checks the header and answers the stored data version. The stream is sought back to position 0 afterwards
// unless keepPosition is set (then it stands just after the header). Throws "Invalid binary data" (bad magic)
// and "Don't know how to read this version" (format version), seeking back to position 0 first.
uint32_t readBinaryDataVersion(std::istream& in, bool keepPosition);

// Reads the header, refuses a data version above supportedVersion ("Data too recent for this software
// version") and decodes the root value. The stored version is given back through storedVersion.
DynamicValue binaryDecodeValue(std::istream& in, uint32_t supportedVersion, uint32_t* storedVersion = nullptr);

// Updates the decoded tree (given the tree and the stored version; answers whether it changed it).
using BinaryUpdateCallback = std::function<bool(DynamicValue&, uint64_t)>;

// Decodes, updates and translates a whole stream; empty when it holds no live root object.
std::optional<IDataSerializer::ReadData> binaryDecodeStream(
    std::istream& in, uint32_t supportedVersion, const BinaryUpdateCallback& update);

} // namespace Qvx
