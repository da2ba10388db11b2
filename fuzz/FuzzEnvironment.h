#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzzer sets up once: a home folder of its own (removed at exit), the source
// tree's resources as the bundle, a virtual clock, no sound card and no display, as the
// tests have them.
namespace fuzz {

void setUpOnce();
// The fuzzer's home folder.
const std::filesystem::path& home();
// Runs what an input left on the main run loop, then empties it, so that one input never
// reaches into the next.
void settle();
// Writes bytes to a file, replacing it.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// Puts an input where the app reads its file `name`: the home's folder `folder`, emptied
// first so that nothing an earlier input left there is read with it. The file's path.
std::filesystem::path inputAsFile(const std::filesystem::path& folder, const std::string& name,
                                  const std::uint8_t* data, std::size_t size);
// Ends the process with a message: the property the fuzzer checks does not hold.
[[noreturn]] void fail(const std::string& what);

// Reads an input from its front.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t word() {
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w = w << 8 | byte();
        return w;
    }
    // The bytes up to the next newline (which is passed over), or the rest.
    std::string_view line() {
        std::size_t end = at_;
        while (end < size_ && data_[end] != '\n') ++end;
        std::string_view out(reinterpret_cast<const char*>(data_ + at_), end - at_);
        at_ = end < size_ ? end + 1 : end;
        return out;
    }
    std::string_view rest() {
        std::string_view out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return out;
    }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
