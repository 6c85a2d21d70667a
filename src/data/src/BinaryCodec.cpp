/*
 * Writes objects, structs and primitives as a tagged little-endian stream and reads them back as a
 * tree of dynamic values. A stream is a 12-byte header followed by one root value; objects,
 * structs and arrays hold further values recursively. The encoder collects bytes in a window and
 * fills in end positions once a value is complete, so it needs a seekable output. The decoder
 * checks claimed sizes against the bytes left, then the tree passes through an update callback
 * before it becomes a data context. The serializer members at the end join these steps with their
 * own version number.
 */
#include "data/src/BinaryCodec.h"

#include "data/src/DataArray.h"
#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/DataPointer.h"
#include "data/src/DataPointerArray.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DynamicValue.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "data/src/Translation.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>

// The format is little-endian and values are written from their in-memory form.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the binary codec writes values as held in memory");

namespace Qvx {

namespace {

constexpr std::size_t WindowSize = 1 << 20;

const char* const CannotDecode = "Cannot decode data";
const char* const CannotWrite = "Cannot write data";

[[noreturn]] void cannotDecode()
{
    throw DataException(CannotDecode);
}

// The error state is cleared first because seekg fails on a stream that has already failed. The
// caller gets the stream back at its start and can try to read it another way.
void rewindAndThrow(std::istream& in, const char* message)
{
    in.clear();
    in.seekg(0);
    throw DataException(message);
}

// Reads n bytes through the stream buffer; false when the stream ends first.
bool readRaw(std::streambuf* buffer, void* target, std::size_t n)
{
    return buffer && static_cast<std::size_t>(buffer->sgetn(static_cast<char*>(target), std::streamsize(n))) == n;
}

} // namespace

// ---- encoder ----

BinaryEncoder::BinaryEncoder(std::ostream& out)
    : out_(out)
    , buffer_(out.rdbuf())
    , generation_(DataTypeRegistry::generation())
{
    // An output that cannot tell its position is refused at once, since end positions are absolute
    // and endPatch may have to seek back to them.
    const std::streampos start = out_.tellp();
    if (!buffer_ || !out_ || start == std::streampos(-1))
        fail();
    start_ = static_cast<uint64_t>(std::streamoff(start));
    // The extra 64 bytes let a small value be added to a nearly full window without reallocating:
    // 1048575 bytes plus an 8-byte value make 1048583, below the 1048640 reserved.
    window_.reserve(WindowSize + 64);
}

BinaryEncoder::~BinaryEncoder() = default;

void BinaryEncoder::fail()
{
    out_.setstate(std::ios_base::badbit);
    throw DataException(CannotWrite);
}

// The bytes are appended whole before the size is tested, so the window can exceed WindowSize for
// a moment. A flush empties it completely, so it does not split the block being added.
void BinaryEncoder::writeBytes(const void* bytes, std::size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    window_.insert(window_.end(), p, p + size);
    if (window_.size() >= WindowSize)
        flushWindow();
}

void BinaryEncoder::flushWindow()
{
    if (window_.empty())
        return;
    std::streamsize written = 0;
    try {
        written = buffer_->sputn(window_.data(), std::streamsize(window_.size()));
    } catch (const std::exception&) {
        fail();
    }
    if (written != std::streamsize(window_.size()))
        fail();
    // start_ is the stream position of the window's first byte, so it advances by exactly what was
    // written. endPatch relies on this to tell whether a placeholder is still in memory.
    start_ += window_.size();
    window_.clear();
}

// Reserves four bytes for an end position that is not yet known and returns where they are. Each
// call is paired with an endPatch that gets this value back; pairs nest in the same way as the
// values they enclose.
uint64_t BinaryEncoder::beginPatch()
{
    const uint64_t noted = position();
    writeScalar<uint32_t>(0);
    return noted;
}

// Stores the position just past the value in its placeholder. With start_ at 0, a placeholder
// noted at 100 and 150 bytes written so far, the number 150 goes to offset 100 of the window.
void BinaryEncoder::endPatch(uint64_t noted)
{
    const uint32_t end = static_cast<uint32_t>(position());
    if (noted >= start_) {
        std::memcpy(window_.data() + (noted - start_), &end, sizeof end);
        return;
    }
    // The value started before the window: patch the stream in place and come back to the end.
    flushWindow();
    // After the flush start_ is the end of everything written, so this is where writing must
    // resume. Without the seek back, the next flush would overwrite the bytes after the
    // placeholder.
    const uint64_t back = start_;
    out_.seekp(std::streamoff(noted));
    if (!out_)
        fail();
    try {
        if (buffer_->sputn(reinterpret_cast<const char*>(&end), sizeof end) != sizeof end)
            fail();
    } catch (const std::exception&) {
        fail();
    }
    out_.seekp(std::streamoff(back));
    if (!out_)
        fail();
}

void BinaryEncoder::finish()
{
    // The last part of the data, usually less than a full window, reaches the stream only here. An
    // encoder destroyed without finish() loses it.
    flushWindow();
    out_.flush();
    if (!out_)
        fail();
}

void BinaryEncoder::writeHeader(uint32_t dataVersion)
{
    writeScalar<uint32_t>(BinaryMagic);
    writeScalar<uint32_t>(BinaryFormatVersion);
    writeScalar<uint32_t>(dataVersion);
}

void BinaryEncoder::writeString(const std::string& bytes)
{
    // The length prefix has 32 bits; a longer string is refused because a truncated length would
    // make the reader take the rest of the text for tags.
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        throw DataException("A string of %1% bytes is too long to be written").arg(bytes.size());
    writeScalar<uint32_t>(static_cast<uint32_t>(bytes.size()));
    writeBytes(bytes.data(), bytes.size());
}

void BinaryEncoder::writeBool(bool value)
{
    writeScalar<uint8_t>(value ? 0xFF : 0x00);
}

void BinaryEncoder::writePrimitive(const Primitive& primitive)
{
    using namespace PaintData;
    const DataType type = primitive.type();
    writeScalar<uint8_t>(static_cast<uint8_t>(type));
    switch (type) {
    case DataType_Void:
        break;
    case DataType_Enum:
        // The enum goes through uint32_t before it is widened, so it is not sign-extended: -1 is
        // stored as 0x00000000FFFFFFFF. The decoder keeps the low 32 bits and gets -1 again.
        writeScalar<uint64_t>(static_cast<uint32_t>(primitive.enumValue().value));
        break;
    case DataType_Bool:
        writeBool(primitive.boolValue());
        break;
    case DataType_WeakRef:
        writeScalar<uint64_t>(primitive.weakRefValue().uid);
        break;
    case DataType_ByteArray:
        writeString(primitive.stringValue());
        break;
    default:
        writeBytes(primitive.data(), primitive.dataSize());
        break;
    }
}

// The writer walks the reflected instances directly, through the class's member map (ascending names) and the
// member offsets, so that no handle is made per object or struct and no value is copied before it is written.

const DataClassType& BinaryEncoder::classOf(const PaintData::ClassDescriptor* descriptor)
{
    // The cached class pointers belong to one generation of the registry. When the generation
    // changes, the whole cache is dropped so that no entry from the earlier state is used.
    const uint64_t generation = DataTypeRegistry::generation();
    if (generation != generation_) {
        classes_.clear();
        generation_ = generation;
    }
    // A failed lookup stays in the cache as null, so the same descriptor throws again without
    // another search until the generation changes.
    auto [it, inserted] = classes_.try_emplace(descriptor, nullptr);
    if (inserted && descriptor && descriptor->name)
        it->second = DataTypeRegistry::instance().findClass(descriptor->name);
    if (!it->second)
        throw DataException("Cannot write the unregistered class '%1%'")
            .arg(descriptor && descriptor->name ? descriptor->name : "");
    return *it->second;
}

// Writes a member straight from its address inside an instance. Tag and payload must match what
// readPrimitive expects: enums take 64 bits and byte arrays carry a length, while the default case
// copies the memory form.
void BinaryEncoder::writeField(int dataType, const void* address)
{
    using namespace PaintData;
    writeScalar<uint8_t>(static_cast<uint8_t>(dataType));
    switch (dataType) {
    case DataType_Enum:
        writeScalar<uint64_t>(*static_cast<const uint32_t*>(address));
        break;
    case DataType_Bool:
        writeBool(*static_cast<const bool*>(address));
        break;
    case DataType_ByteArray:
        writeString(*static_cast<const std::string*>(address));
        break;
    default:
        writeBytes(address, static_cast<std::size_t>(dataTypeSize(dataType)));
        break;
    }
}

void BinaryEncoder::writeStructFields(const void* base, const DataClassType& type)
{
    const auto& members = type.members();
    // The member count is stored in 16 bits, so 65535 members still fit and one more is refused.
    if (members.size() > 0xFFFF)
        throw DataException("The class '%1%' has too many members to be written").arg(type.name());
    writeString(type.name());
    writeScalar<uint16_t>(static_cast<uint16_t>(members.size()));
    for (const auto& [name, member] : members) {
        writeString(name);
        if (member.kind == MemberKind_Primitive)
            writeField(member.dataType(), static_cast<const char*>(base) + member.offset());
    }
}

// Writes one object and, by recursion, all it points to. A null instance takes two bytes, a tag
// and a null flag; otherwise the end position, class name, member count and members follow. An
// object reached through two pointers is written in full both times.
void BinaryEncoder::writeObjectInstance(const PaintData::DataContentBase* instance)
{
    using namespace PaintData;
    writeScalar<uint8_t>(DataType_Pointer);
    writeBool(instance == nullptr);
    if (!instance)
        return;
    const uint64_t patch = beginPatch();
    const DataClassType& type = classOf(instance->descriptor());
    const auto& members = type.members();
    if (members.size() > 0xFFFF)
        throw DataException("The class '%1%' has too many members to be written").arg(type.name());
    writeString(type.name());
    writeScalar<uint16_t>(static_cast<uint16_t>(members.size()));
    const char* base = reinterpret_cast<const char*>(instance);
    for (const auto& [name, member] : members) {
        writeString(name);
        const char* field = base + member.offset();
        switch (member.kind) {
        case MemberKind_Primitive:
            writeField(member.dataType(), field);
            break;
        case MemberKind_Object:
            writeObjectInstance(reinterpret_cast<const DataPointerBase*>(field)->getBase());
            break;
        case MemberKind_Struct: {
            writeScalar<uint8_t>(DataType_Struct);
            // A struct member is embedded in its object and so cannot be null, but the flag is
            // still written because the decoder reads one for structs and objects alike.
            writeBool(false);
            const uint64_t structPatch = beginPatch();
            writeStructFields(field, classOf(member.nested()));
            endPatch(structPatch);
            break;
        }
        case MemberKind_ObjectArray: {
            const auto* array = reinterpret_cast<const DataPointerArrayBase*>(field);
            writeScalar<uint8_t>(DataType_PointerArray);
            const uint64_t arrayPatch = beginPatch();
            writeScalar<uint32_t>(static_cast<uint32_t>(array->size()));
            // Null elements are written too, as two bytes each, so the others keep their index.
            for (std::size_t i = 0; i < array->size(); ++i)
                writeObjectInstance(array->at(i));
            endPatch(arrayPatch);
            break;
        }
        case MemberKind_StructArray: {
            const auto* array = reinterpret_cast<const DataArrayBase*>(field);
            writeScalar<uint8_t>(DataType_Array);
            const uint64_t arrayPatch = beginPatch();
            const std::size_t count = array->size();
            writeScalar<uint32_t>(static_cast<uint32_t>(count));
            // An empty array writes no element class, so that class need not be registered.
            const DataClassType* elementType = count != 0 ? &classOf(member.nested()) : nullptr;
            for (std::size_t i = 0; i < count; ++i) {
                writeScalar<uint8_t>(DataType_Struct);
                writeBool(false);
                const uint64_t structPatch = beginPatch();
                writeStructFields(array->elementAddress(i), *elementType);
                endPatch(structPatch);
            }
            endPatch(arrayPatch);
            break;
        }
        }
    }
    endPatch(patch);
}

void BinaryEncoder::writeObject(const Object& object)
{
    writeObjectInstance(object.isNull() ? nullptr : object.instance());
}

// Gives the same layout as an embedded struct, but starts from a handle: the class comes from the
// handle and the member addresses are asked from it, not computed from a base and an offset.
void BinaryEncoder::writeStruct(const Struct& value)
{
    writeScalar<uint8_t>(PaintData::DataType_Struct);
    writeBool(value.isNull());
    if (value.isNull())
        return;
    const uint64_t patch = beginPatch();
    const DataClassType* type = value.classType();
    if (!type)
        throw DataException("Cannot write the unregistered class '%1%'").arg(value.typeName());
    const auto& members = type->members();
    writeString(type->name());
    writeScalar<uint16_t>(static_cast<uint16_t>(members.size()));
    for (const auto& [name, member] : members) {
        writeString(name);
        if (member.kind == MemberKind_Primitive)
            writeField(member.dataType(), value.memberAddress(&member));
    }
    endPatch(patch);
}

// ---- decoder ----

BinaryDecoder::BinaryDecoder(std::istream& in)
    : in_(in)
    , buffer_(in.rdbuf())
    , remaining_(std::numeric_limits<uint64_t>::max())
{
    // Bytes left from here to the end, when the stream can tell; otherwise reads still fail at the end.
    if (buffer_) {
        // Measures the length by seeking to the end and then returning to the starting point. As
        // binaryDecodeValue has read the header before, a 100-byte stream leaves 88 here. The
        // maximum value set above stands for an unknown length.
        const std::streampos here = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        const std::streampos end = buffer_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        if (here != std::streampos(-1) && end != std::streampos(-1) && end >= here)
            remaining_ = static_cast<uint64_t>(std::streamoff(end) - std::streamoff(here));
        if (here != std::streampos(-1))
            buffer_->pubseekpos(here, std::ios_base::in);
    }
}

// Tests a size claimed by the data before memory is allocated or a loop is run for it. When the
// length is unknown, the maximum value lets every claim pass, and readBytes then fails at the real
// end.
void BinaryDecoder::checkRemaining(uint64_t bytes) const
{
    if (bytes > remaining_)
        cannotDecode();
}

void BinaryDecoder::readBytes(void* target, std::size_t size)
{
    checkRemaining(size);
    if (!readRaw(buffer_, target, size)) {
        // A stream set to throw on these bits raises its own failure here, before cannotDecode()
        // is reached; binaryDecodeValue turns that into the same DataException.
        in_.setstate(std::ios_base::eofbit | std::ios_base::failbit);
        cannotDecode();
    }
    if (remaining_ != std::numeric_limits<uint64_t>::max())
        remaining_ -= size;
}

void BinaryDecoder::readString(std::string& target)
{
    const uint32_t size = readScalar<uint32_t>();
    checkRemaining(size);
    // With a known length the claimed size has just been checked, so the string can be sized in
    // one step.
    if (remaining_ != std::numeric_limits<uint64_t>::max()) {
        target.resize(size);
        readBytes(&target[0], size);
        return;
    }
    // The stream cannot tell its length: grow with the bytes that really arrive.
    target.clear();
    constexpr uint32_t Chunk = 1 << 16;
    // A size of 150000 is read as 65536, 65536 and 18928 bytes. A false size of some gigabytes
    // therefore costs at most one chunk more than the bytes that arrive.
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = std::min(Chunk, size - done);
        target.resize(done + n);
        readBytes(&target[done], n);
        done += n;
    }
}

void BinaryDecoder::readPrimitive(uint8_t tag, DynamicValue& target)
{
    using namespace PaintData;
    switch (tag) {
    case DataType_Enum:
        target = DynamicValue::fromEnum(static_cast<int32_t>(static_cast<uint32_t>(readScalar<uint64_t>())));
        return;
    case DataType_Bool:
        target = DynamicValue::fromBool(readScalar<uint8_t>() != 0);
        return;
    case DataType_WeakRef:
        target = DynamicValue::fromWeakRef(readScalar<uint64_t>());
        return;
    case DataType_ByteArray: {
        std::string bytes;
        readString(bytes);
        target = DynamicValue::fromByteArray(std::move(bytes));
        return;
    }
    default:
        break;
    }
    // A tag outside this range is refused before any payload is read. The test repeats the one in
    // readValue so that the method also holds when called by itself.
    if (tag < DataType_Float || tag > DataType_ByteArray)
        cannotDecode();
    alignas(16) unsigned char raw[64];
    const std::size_t size = static_cast<std::size_t>(dataTypeSize(tag));
    readBytes(raw, size);
    target = DynamicValue(Primitive::fromMemory(tag, raw));
}

// Reads an object or struct whose tag the caller has already consumed. A null one leaves the
// target as an empty value, without its class name or any depth counted.
void BinaryDecoder::readDictionary(DynamicValue& target)
{
    target = DynamicValue();
    if (readScalar<uint8_t>() != 0)
        return; // a null object or struct
    // The depth is shared with readArray, so it counts objects, structs and arrays together and
    // bounds the recursion on the call stack. It is not restored when an exception leaves the
    // method; binaryDecodeValue discards its decoder in that case.
    if (++depth_ > MaxDepth)
        cannotDecode();
    readScalar<uint32_t>(); // end position: only useful for skipping
    readString(name_);
    target.setTypeNameId(DynamicValueNames::idOf(name_));
    const uint16_t count = readScalar<uint16_t>();
    // A count of 1000 members thus needs at least 5000 bytes left, or the data is refused before
    // the loop starts.
    checkRemaining(uint64_t(count) * 5); // each member: a name length and a tag at least
    for (uint16_t i = 0; i < count; ++i) {
        readString(name_);
        // name_ is one buffer shared by all levels, and reading the member's value overwrites it.
        // The name must therefore be turned into its id before readValue is called.
        DynamicValue& member = target.member(DynamicValueKey(DynamicValueNames::idOf(name_)));
        readValue(member);
    }
    --depth_;
}

// Reads an array of objects or structs; both kinds become the same dynamic array. Null elements
// remain as empty values, so positions are preserved.
void BinaryDecoder::readArray(DynamicValue& target)
{
    if (++depth_ > MaxDepth)
        cannotDecode();
    target.makeArray();
    readScalar<uint32_t>(); // end position
    const uint32_t count = readScalar<uint32_t>();
    checkRemaining(uint64_t(count) * 2); // each element: a tag and a null flag at least
    DynamicValue::Array& elements = *target.array();
    // Reserve only what a plausible prefix needs; the rest grows with the elements actually read.
    elements.reserve(std::min<uint32_t>(count, 1 << 16));
    for (uint32_t i = 0; i < count; ++i) {
        readScalar<uint8_t>(); // element tag, 18 or 20: both read as dictionaries
        elements.emplace_back();
        readDictionary(elements.back());
    }
    --depth_;
}

// Reads one tag and hands the rest of the value to the matching reader. Together with
// readDictionary and readArray it forms the recursion that rebuilds the tree.
void BinaryDecoder::readValue(DynamicValue& target)
{
    const uint8_t tag = readScalar<uint8_t>();
    switch (tag) {
    case PaintData::DataType_Array:
    case PaintData::DataType_PointerArray:
        readArray(target);
        break;
    case PaintData::DataType_Pointer:
    case PaintData::DataType_Struct:
        readDictionary(target);
        break;
    default:
        if (tag < PaintData::DataType_Float || tag > PaintData::DataType_ByteArray)
            cannotDecode();
        readPrimitive(tag, target);
        break;
    }
}

// ---- header and whole streams ----

uint32_t readBinaryDataVersion(std::istream& in, bool keepPosition)
{
    // Clearing the state lets a stream that was already read to its end be read again. The header
    // is looked for at position 0, wherever the stream stood before.
    in.clear();
    in.seekg(0);
    std::streambuf* buffer = in.rdbuf();
    uint32_t header[3];
    if (!in || !readRaw(buffer, &header[0], 4) || header[0] != BinaryMagic)
        rewindAndThrow(in, "Invalid binary data");
    if (!readRaw(buffer, &header[1], 4) || header[1] != BinaryFormatVersion)
        rewindAndThrow(in, "Don't know how to read this version");
    if (!readRaw(buffer, &header[2], 4))
        rewindAndThrow(in, "Invalid binary data");
    // With keepPosition the stream stays at byte 12, where the root value begins; otherwise it is
    // rewound and looks unread to the caller.
    if (!keepPosition)
        in.seekg(0);
    return header[2];
}

DynamicValue binaryDecodeValue(std::istream& in, uint32_t supportedVersion, uint32_t* storedVersion)
{
    const uint32_t version = readBinaryDataVersion(in, true);
    // Data of the same or an older version is accepted; only a newer one is refused, with the
    // stream rewound.
    if (version > supportedVersion)
        rewindAndThrow(in, "Data too recent for this software version");
    if (storedVersion)
        *storedVersion = version;
    DynamicValue root;
    try {
        BinaryDecoder decoder(in);
        decoder.readValue(root);
    } catch (const DataException&) {
        // Errors of the codec pass through unchanged, while a failure thrown by the stream itself
        // is given the codec's own message, so callers handle one exception type for both.
        throw;
    } catch (const std::ios_base::failure&) {
        cannotDecode();
    }
    return root;
}

std::optional<IDataSerializer::ReadData> binaryDecodeStream(
    std::istream& in, uint32_t supportedVersion, const BinaryUpdateCallback& update)
{
    uint32_t version = 0;
    DynamicValue root = binaryDecodeValue(in, supportedVersion, &version);
    if (!update)
        throw std::bad_function_call();
    // The callback runs even when the stored version is the current one, and may change the tree
    // before it is translated. Its answer is passed on as the updated flag of the result.
    const bool updated = update(root, version);
    auto [value, context] = translateToData(root);
    // A tree that gives no context, or a context without a valid root, is reported as an empty
    // result and not as an exception.
    if (!context || !context->root().isValid())
        return std::nullopt;
    return IDataSerializer::ReadData(std::move(context), updated);
}

// ---- the codec members of serializers ----

IDataSerializer::ReadData::ReadData() = default;
IDataSerializer::ReadData::ReadData(std::unique_ptr<DataContext> c, bool u)
    : context(std::move(c))
    , updated(u)
{
}
// These members are defaulted here, where DataContext is a complete type, as the unique_ptr needs
// in order to delete it.
IDataSerializer::ReadData::ReadData(ReadData&&) noexcept = default;
IDataSerializer::ReadData& IDataSerializer::ReadData::operator=(ReadData&&) noexcept = default;
IDataSerializer::ReadData::~ReadData() = default;

void IDataSerializer::binaryEncode(std::ostream& out, const TranslatedValue& value) const
{
    binaryEncode(out, value, version());
}

void IDataSerializer::binaryEncode(std::ostream& out, const TranslatedValue& value, uint32_t dataVersion)
{
    // Tested before the encoder exists, so a value of an unsupported kind leaves the output
    // untouched.
    if (!value.object() && !value.structValue() && !value.primitive())
        throw DataException("'%1%' can only encode Object, Struct or Primitive")
            .arg("Qvx::IDataSerializer::binaryEncode");
    BinaryEncoder encoder(out);
    encoder.writeHeader(dataVersion);
    if (const Object* object = value.object())
        encoder.writeObject(*object);
    else if (const Struct* s = value.structValue())
        encoder.writeStruct(*s);
    else
        encoder.writePrimitive(*value.primitive());
    encoder.finish();
}

std::optional<IDataSerializer::ReadData> IDataSerializer::binaryDecode(
    std::istream& in, DataSerializerUserData* userData) const
{
    return binaryDecodeStream(in, version(),
        [this, userData](DynamicValue& tree, uint64_t stored) { return updateData(tree, stored, userData); });
}

// Compares versions from the header alone, without decoding the body, and leaves the stream
// rewound. Stored 3 against current 5 gives true; an equal or newer stored version gives false.
bool IDataSerializer::isOutdated(std::istream& in, uint32_t* storedOut, uint32_t* currentOut) const
{
    const uint32_t current = version();
    // Set before the header is read, so the caller has the current version even when reading
    // throws.
    if (currentOut)
        *currentOut = current;
    const uint32_t stored = readBinaryDataVersion(in, false);
    if (storedOut)
        *storedOut = stored;
    return stored < current;
}

uint32_t IDataSerializer::storedVersion(std::istream& in) const
{
    return readBinaryDataVersion(in, false);
}

} // namespace Qvx
