/*
 * Keeps rasterised pictures on disk, one file per key, as a fixed header followed by raw ARGB32
 * rows. The key joins source content, scale and library versions; find() checks an entry's header,
 * load() maps the file and checks its pixels too, and storeIn() writes under a temporary name and
 * renames it into place. Lookups try the caches folder and then the shipped one, while store()
 * writes to the caches folder. A damaged entry is logged and treated as a miss, so the caller can
 * draw the picture again.
 */
#include "platform/graphics/RasterCache.h"

#include <glib.h>
#include <librsvg/rsvg.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace gfx {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'N', 'Y', 'K', 'R', 'A', 'S', 'T', '1'};
// Written as a number and read back: an entry made on a machine of the other byte order
// does not pass.
constexpr std::uint32_t kByteOrder = 0x01020304u;
// The longest side accepted from a header. It is tested before the stride is computed, which keeps
// the casts to int in range.
constexpr int kMaxSide = 32767;

// Written and read as raw memory, so this layout is the file format: 8 bytes, four 32-bit fields,
// then the checksum at offset 24, with no padding. Pixels start at offset 32, which keeps them
// aligned inside a mapping. Reordering fields without changing the magic would misread existing
// entries.
struct Header {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t stride;
    std::uint32_t byteOrder;
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

// Catches a torn or flipped entry; not a defence against a file made to pass.
std::uint64_t checksumOf(const unsigned char* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ size;
    std::size_t i = 0;
    // Whole words keep this quick, as load() runs it over the full bitmap; memcpy reads them
    // without needing alignment. The shift feeds high bits back down, since multiplying only
    // carries changes upward. For 20 bytes this takes two words and leaves four single bytes to
    // the loop below.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

// The numbers come from the libraries loaded at run time, so updating either one changes the keys
// and rasters drawn by the old one are no longer found.
std::string rasteriserVersion() {
    return "rsvg" + std::to_string(rsvg_major_version) + "." + std::to_string(rsvg_minor_version) + "." +
           std::to_string(rsvg_micro_version) + "-cairo" + cairo_version_string();
}

void logDamaged(const std::string& key, const char* why) {
    fnd::logLine("image cache: entry " + key + " is damaged (" + why + "); the picture is drawn anew");
}

// What is wrong with a header for a file of that length, or nothing: the file must hold
// the header and the pixels exactly.
const char* checkHeader(const Header& header, std::uint64_t fileLength) {
    // This test comes first because the numbers after it mean nothing in a file of another kind or
    // byte order.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.byteOrder != kByteOrder)
        return "not an entry of this cache";
    // The stride must be the one cairo uses for that width, because load() hands it back to cairo:
    // a width of 10 needs 40 bytes.
    if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide ||
        static_cast<int>(header.stride) != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(header.width)))
        return "impossible size";
    // Summed in 64 bits. A 10 by 10 picture must be exactly 32 + 40 * 10 = 432 bytes long.
    if (fileLength != sizeof header + std::uint64_t{header.stride} * header.height) return "wrong length";
    return nullptr;
}

// Reads and checks the header (logged when it is damaged).
bool readHeader(std::FILE* f, const std::string& key, Header& header) {
    struct stat st {};
    // The length is asked of the open file, not the path, so it belongs to the same file as the
    // header even if the entry is replaced meanwhile.
    if (std::fread(&header, sizeof header, 1, f) != 1 || fstat(fileno(f), &st) != 0) {
        logDamaged(key, "short header");
        return false;
    }
    if (const char* why = checkHeader(header, static_cast<std::uint64_t>(st.st_size))) {
        logDamaged(key, why);
        return false;
    }
    return true;
}

// What munmap needs later; it travels with the surface as user data.
struct Mapping {
    void* address;
    std::size_t length;
};

}  // namespace

std::string RasterCache::keyFor(std::string_view sourceBytes, float scale) {
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(sourceBytes.data()),
                                                sourceBytes.size());
    // The digest is hex text, so the key can serve as a file name. The scale is cut to an int, so
    // 1.0 and 1.5 would share a key: callers must pass whole scales.
    std::string key = std::string(digest) + "@" + std::to_string(static_cast<int>(scale)) + "x-" + rasteriserVersion();
    g_free(digest);
    return key;
}

fs::path RasterCache::folder() { return fnd::AppFolders::caches() / "Images"; }

fs::path RasterCache::shippedFolder() {
    // Lexically beside the resources: the build links its resources folder to the sources.
    return fnd::Bundle::main().resourcesPath().lexically_normal().parent_path() / kShippedFolderName;
}

std::optional<RasterCache::Entry> RasterCache::find(const std::string& key) {
    // The caches folder comes first, so a raster stored on this machine wins over a shipped one. A
    // damaged entry there still leaves the shipped one to be tried.
    for (const fs::path& in : {folder(), shippedFolder()}) {
        Entry entry{in / (key + kEntryExtension), {}};
        std::FILE* f = std::fopen(entry.file.c_str(), "rb");
        // A file that cannot be opened is an ordinary miss and is not logged.
        if (!f) continue;
        Header header{};
        bool ok = readHeader(f, key, header);
        std::fclose(f);
        if (!ok) continue;
        entry.size = {static_cast<int>(header.width), static_cast<int>(header.height)};
        return entry;
    }
    return std::nullopt;
}

cairo_surface_t* RasterCache::load(const Entry& entry) {
    const std::string key = entry.file.stem().string();
    // The pixels are used where they lie: the file is mapped, not copied, and its pages are
    // shared with the system's file cache. Entries are only ever replaced by a rename, never
    // written over, so a mapping stays whole for as long as a picture holds it.
    const int fd = ::open(entry.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Checked before mapping, as mmap refuses a length of 0 and the header copy below needs its
    // full 32 bytes.
    const bool sized = fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= sizeof(Header);
    // A mapping outlives its descriptor, so the descriptor can be closed right after this on
    // success and failure alike.
    void* mapped = sized ? mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        logDamaged(key, "short header");
        return nullptr;
    }
    const std::size_t length = static_cast<std::size_t>(st.st_size);
    // Once the file is mapped, a failed check has to unmap it before returning. The reasons are
    // string literals, not text in the mapping, so they can still be logged afterwards.
    auto fail = [&](const char* why) -> cairo_surface_t* {
        munmap(mapped, length);
        logDamaged(key, why);
        return nullptr;
    };
    Header header{};
    std::memcpy(&header, mapped, sizeof header);
    // The file may have been replaced or damaged since find(), so its header is checked again.
    if (const char* why = checkHeader(header, length)) return fail(why);
    // The size from find() may already be in use for layout, so an entry that now has another size
    // cannot stand in for it.
    if (static_cast<int>(header.width) != entry.size.width || static_cast<int>(header.height) != entry.size.height)
        return fail("another size than before");
    auto* pixels = static_cast<unsigned char*>(mapped) + sizeof header;
    const std::size_t bytes = length - sizeof header;
    // This reads all the pixels, so each load costs one full pass over the picture.
    if (checksumOf(pixels, bytes) != header.checksum) return fail("pixels fail their checksum");
    // Cairo takes a writable pointer, but the pages are mapped read-only: the surface serves as a
    // source, and drawing into it would fault.
    cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, entry.size.width,
                                                             entry.size.height, static_cast<int>(header.stride));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        munmap(mapped, length);
        return nullptr;
    }
    // Cairo tells user data apart by the key's address, so the key must be static. The callback
    // runs when the surface is destroyed, the earliest moment at which its pixels may be unmapped.
    static cairo_user_data_key_t mappingKey;
    auto* mapping = new Mapping{mapped, length};
    cairo_surface_set_user_data(s, &mappingKey, mapping, [](void* m) {
        auto* mapping = static_cast<Mapping*>(m);
        munmap(mapping->address, mapping->length);
        delete mapping;
    });
    return s;
}

bool RasterCache::store(const std::string& key, cairo_surface_t* surface) {
    // Once for each folder the app was pointed at.
    static std::set<std::string> failedFolders;
    std::string why;
    if (storeIn(folder(), key, surface, &why)) return true;
    // insert() reports true only for a path not yet in the set, so a folder that keeps failing
    // logs one line while each call still returns false.
    if (failedFolders.insert(folder().string()).second) {
        fnd::logLine("image cache: cannot keep pictures in " + folder().string() + " (" + why +
                     "); they are drawn anew at each launch");
    }
    return false;
}

bool RasterCache::storeIn(const fs::path& in, const std::string& key, cairo_surface_t* surface, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Refused before any folder is created; a null surface ends here as well.
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return fail("not an ARGB32 picture");
    std::error_code ec;
    fs::create_directories(in, ec);
    if (ec) return fail(ec.message());

    // Drawing still pending must land in memory before the checksum and the bytes are taken from
    // it.
    cairo_surface_flush(surface);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
    header.height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
    header.stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(surface));
    header.byteOrder = kByteOrder;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t bytes = std::size_t{header.stride} * header.height;
    header.checksum = checksumOf(data, bytes);

    const fs::path target = in / (key + kEntryExtension);
    // The process id keeps two running copies of the app off each other's temporary file. It lies
    // in the target's folder so that the rename stays on one filesystem and swaps the entry in one
    // step: a reader finds the old file or the complete new one.
    const fs::path temporary = target.string() + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    bool written = std::fwrite(&header, sizeof header, 1, f) == 1 && std::fwrite(data, 1, bytes, f) == bytes;
    // Saved now because fclose() may change errno.
    const int writeError = errno;
    // fclose() stands first so that it runs even after a failed write. Its result counts, since
    // buffered bytes may be written only at that point.
    written = std::fclose(f) == 0 && written;
    if (written) {
        fs::rename(temporary, target, ec);
        if (!ec) return true;
    }
    // The reason is put together before remove(), which overwrites ec.
    std::string reason = written ? ec.message() : std::string(std::strerror(writeError));
    fs::remove(temporary, ec);
    return fail(reason);
}

}  // namespace gfx
