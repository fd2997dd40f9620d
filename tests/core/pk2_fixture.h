#pragma once
// Hand-made pk2 packages for the tests: every field is written here at its offset, little-endian,
// never with the project's own reader or builders.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ipcam::test {

class TPk2Fixture {
public:
    // A package header: "PK2", a zero byte, 20 bytes that mean nothing, the entry count.
    explicit TPk2Fixture(std::int32_t count, std::string_view magic = std::string_view("PK2\0", 4))
    {
        Put(magic);
        for (int i = 0; i < 20; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(0xA0 + i));
        PutU32(static_cast<std::uint32_t>(count));
    }

    // A file entry. The entry header's size field is not used by file entries: it holds a
    // value that would break the reading if it were.
    TPk2Fixture& File(std::string_view name, const std::vector<std::uint8_t>& data)
    {
        return FileRaw(static_cast<std::int32_t>(name.size()), name, static_cast<std::int32_t>(data.size()), data);
    }
    TPk2Fixture& FileRaw(std::int32_t nameLength, std::string_view name, std::int32_t dataLength,
                         const std::vector<std::uint8_t>& data)
    {
        EntryHeader("FILE", 0xFFFFFFF0u);
        PutU32(static_cast<std::uint32_t>(nameLength));
        Put(name);
        PutU32(static_cast<std::uint32_t>(dataLength));
        FBytes.insert(FBytes.end(), data.begin(), data.end());
        return *this;
    }
    TPk2Fixture& Command(std::string_view text)
    {
        EntryHeader("CMD ", static_cast<std::uint32_t>(text.size()));
        Put(text);
        return *this;
    }
    // An entry of another tag with `size` bytes of body.
    TPk2Fixture& Other(std::string_view tag, std::uint32_t size, std::uint32_t bodyBytes)
    {
        EntryHeader(tag, size);
        for (std::uint32_t i = 0; i < bodyBytes; ++i)
            FBytes.push_back(static_cast<std::uint8_t>('F')); // looks like the start of an entry
        return *this;
    }
    TPk2Fixture& EntryHeader(std::string_view tag, std::uint32_t size)
    {
        std::string t(tag.substr(0, 4));
        t.resize(4, '\0');
        Put(t);
        for (int i = 0; i < 16; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(0x30 + i));
        PutU32(size);
        return *this;
    }
    TPk2Fixture& Bytes(std::size_t count, std::uint8_t value)
    {
        FBytes.insert(FBytes.end(), count, value);
        return *this;
    }
    // The package cut to its first `size` bytes.
    TPk2Fixture& CutTo(std::size_t size)
    {
        FBytes.resize(size);
        return *this;
    }

    const std::vector<std::uint8_t>& Get() const { return FBytes; }
    std::size_t Size() const { return FBytes.size(); }

private:
    void Put(std::string_view text) { FBytes.insert(FBytes.end(), text.begin(), text.end()); }
    void PutU32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> FBytes;
};

// Data whose bytes differ from their neighbours and from one block to the next.
inline std::vector<std::uint8_t> PatternData(std::size_t size, std::uint8_t seed = 1)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return data;
}

} // namespace ipcam::test
