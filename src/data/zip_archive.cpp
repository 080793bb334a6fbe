/*
 * Writes, reads and checks password-protected ZIP archives with libzip, using zlib for checksums.
 * writeEncryptedZip builds the whole archive in a libzip memory source and copies its bytes out.
 * It then writes them to a ".partial" file through the file system, syncs it and renames it over
 * the target. ZipReader opens an archive, lists its entries with sizes, checksums and Unix file
 * types, and streams an entry's inflated data to a sink (read) or to a file (extract). verifyZip
 * reopens an archive with ZipReader, compares it with the source files, and turns engine errors
 * into a sentence.
 */
#include "data/zip_archive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "db/error.h"

namespace vv::data {

using db::Error;
using db::ErrorKind;

namespace {

// 64 KiB pieces are used for hashing source files, copying the memory archive out and writing it
// to disk.
constexpr std::size_t kChunk = 1 << 16;

std::string zipMessage(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

std::string archiveMessage(zip_t* archive) { return zipMessage(zip_get_error(archive)); }

// The kind of engine error that matches what libzip reported.
ErrorKind kindOf(int zipError) {
    // Any code not listed, such as a failed open or write, becomes Io.
    switch (zipError) {
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_NOPASSWD: return ErrorKind::WrongPassword;
        case ZIP_ER_CRC:
        case ZIP_ER_INCONS:
        case ZIP_ER_NOZIP:
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_ZLIB:
        case ZIP_ER_EOF: return ErrorKind::CorruptFile;
        case ZIP_ER_NOENT: return ErrorKind::FileNotFound;
        default: return ErrorKind::Io;
    }
}

// The CRC-32 and length of a file on disk, as a ZIP entry records them.
bool fileChecksum(const std::string& path, uint32_t& crc, uint64_t& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // crc32(0, Z_NULL, 0) is zlib's starting value. Each piece extends the running CRC, so the
    // result is the whole file's CRC-32 as a ZIP entry records it.
    uLong c = crc32(0L, Z_NULL, 0);
    std::vector<char> buffer(kChunk);
    size = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        // The last short read sets eof, but gcount still reports its bytes, so they are hashed
        // before the loop ends. Zero bytes means the end.
        if (got <= 0) break;
        c = crc32(c, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
        size += static_cast<uint64_t>(got);
    }
    // Only bad() counts as failure; eof and fail are expected at the end of the file.
    if (in.bad()) return false;
    crc = static_cast<uint32_t>(c);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- writing

void writeEncryptedZip(const std::string& archivePath, const std::vector<ZipSource>& sources,
                       const std::string& password, db::FileSystem& files) {
    // The archive is made in memory, then reaches the disk through the file
    // system seam: written beside its name, synced and renamed into place, so
    // a stopped run never leaves a half-written archive under the name.
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive grows as it is written.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        if (memory) zip_source_free(memory);
        const int errorCode = zip_error_code_zip(&error);
        const std::string message = zipMessage(&error);
        zip_error_fini(&error);
        throw Error(kindOf(errorCode), "Cannot create the archive " + archivePath + ": " + message);
    }
    zip_error_fini(&error);
    // zip_source_keep adds a reference, so the memory source outlives zip_close, which releases
    // the archive's own reference. The unique_ptr drops the added reference on every exit.
    zip_source_keep(memory);
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> kept(memory, zip_source_free);
    // The message and code are read before zip_discard frees the archive and its error. Discarding
    // writes nothing.
    auto fail = [&](const std::string& what) {
        const std::string message = what + " (" + archivePath + "): " + archiveMessage(archive);
        const int code = zip_error_code_zip(zip_get_error(archive));
        zip_discard(archive);
        throw Error(kindOf(code), message);
    };
    for (const auto& source : sources) {
        // Length -1 takes the file from offset 0 to its end. libzip reads the data when the
        // archive is closed.
        zip_source_t* data = zip_source_file(archive, source.filePath.c_str(), 0, -1);
        if (!data) fail("Cannot read " + source.filePath);
        const zip_int64_t index = zip_file_add(archive, source.entryName.c_str(), data, ZIP_FL_ENC_GUESS);
        // A failed zip_file_add leaves the source with the caller, so it is freed here; on success
        // the archive owns it.
        if (index < 0) {
            zip_source_free(data);
            fail("Cannot add " + source.entryName);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) < 0) fail("Cannot compress " + source.entryName);
        if (zip_file_set_encryption(archive, i, ZIP_EM_TRAD_PKWARE, password.c_str()) < 0)
            fail("Cannot encrypt " + source.entryName);
        // The mode goes into the upper 16 bits of the external attributes, where Unix tools keep
        // st_mode, e.g. 0120777 << 16 for a link.
        if (source.unixMode != 0 &&
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t{source.unixMode} << 16) < 0)
            fail("Cannot set the mode of " + source.entryName);
    }
    // Compression, encryption and reading of the source files all happen here. On failure the
    // archive is still open, so fail can read its error and discard it.
    if (zip_close(archive) < 0) fail("Cannot write the archive");

    std::string bytes;
    if (zip_source_open(memory) == 0) {
        std::vector<char> chunk(kChunk);
        zip_int64_t got = 0;
        // Reading stops at 0 (end) or at a negative count (error).
        while ((got = zip_source_read(memory, chunk.data(), chunk.size())) > 0)
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
        zip_source_close(memory);
        if (got < 0)
            throw Error(ErrorKind::Io,
                        "Cannot write the archive " + archivePath + ": " + zipMessage(zip_source_error(memory)));
    }
    // Not every system refuses to rename a file over a folder.
    if (files.isFolder(archivePath))
        throw Error(ErrorKind::Io, "Cannot write the archive " + archivePath + ": a folder has that name");
    const std::string partial = archivePath + ".partial";
    try {
        auto out = files.open(partial, db::OpenMode::CreateTruncate);
        for (std::size_t at = 0; at < bytes.size(); at += kChunk)
            out->writeAt(at, bytes.data() + at, std::min(kChunk, bytes.size() - at));
        out->sync();
        // The file is closed before the rename.
        out.reset();
        files.rename(partial, archivePath);
    } catch (const Error& e) {
        try {
            if (files.exists(partial)) files.remove(partial);
        } catch (const Error&) {
            // The stopped program leaves it; the next write replaces it.
        }
        // The original kind is kept; the message names the archive.
        throw Error(e.kind(), "Cannot write the archive " + archivePath + ": " + e.what());
    }
}

// ---------------------------------------------------------------- reading

struct ZipReader::Handle {
    // The destructor discards the archive without writing. It also runs when the constructor
    // throws after zip_open, because handle_ is already built.
    zip_t* archive = nullptr;
    ~Handle() {
        if (archive) zip_discard(archive);
    }
};

ZipReader::ZipReader(const std::string& archivePath, const std::string& password)
    : path_(archivePath), handle_(std::make_unique<Handle>()) {
    int errorCode = 0;
    // ZIP_CHECKCONS has libzip check the archive's consistency on open. An inconsistent archive
    // reports ZIP_ER_INCONS, which maps to CorruptFile.
    handle_->archive = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!handle_->archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const std::string message = zipMessage(&error);
        zip_error_fini(&error);
        throw Error(kindOf(errorCode), "Cannot open the archive " + archivePath + ": " + message);
    }
    // This password is used by every later zip_fopen_index.
    zip_set_default_password(handle_->archive, password.c_str());
    const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The message counts entries from 1.
        if (zip_stat_index(handle_->archive, static_cast<zip_uint64_t>(i), 0, &st) < 0)
            throw Error(ErrorKind::CorruptFile, "Entry " + std::to_string(i + 1) + " of the archive " + archivePath +
                                                    " cannot be read: " + archiveMessage(handle_->archive));
        Entry e;
        // Fields that libzip marks as unknown become an empty name or 0.
        e.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.isFolder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(handle_->archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) ==
                0 &&
            system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits hold st_mode, and the mask keeps the file type: 0120000 is a link,
            // 0040000 a folder, 0100000 a regular file. Any other non-zero type is special; 0
            // means no type was stored.
            const unsigned type = (attributes >> 16) & 0170000u;
            e.isLink = type == 0120000u;
            e.isFolder = e.isFolder || type == 0040000u;
            e.isSpecial = type != 0 && type != 0100000u && type != 0040000u && type != 0120000u;
        }
        entries_.push_back(std::move(e));
    }
}

ZipReader::~ZipReader() = default;

void ZipReader::read(std::size_t index, const std::function<void(const char*, std::size_t)>& sink) const {
    // at() throws std::out_of_range for a bad index before the archive is touched.
    const Entry& entry = entries_.at(index);
    zip_file_t* file = zip_fopen_index(handle_->archive, index, 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(handle_->archive));
        throw Error(kindOf(code),
                    "Cannot open " + entry.name + " in the archive " + path_ + ": " + archiveMessage(handle_->archive));
    }
    std::vector<char> buffer(kChunk);
    uint64_t total = 0;
    try {
        for (;;) {
            // The decrypted, inflated data is checked against the entry's CRC
            // at its end: a wrong checksum comes back as a read error.
            const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
            if (got < 0)
                throw Error(kindOf(zip_error_code_zip(zip_file_get_error(file))),
                            "Cannot read " + entry.name + " from the archive " + path_ + ": " +
                                zipMessage(zip_file_get_error(file)));
            if (got == 0) break;
            total += static_cast<uint64_t>(got);
            sink(buffer.data(), static_cast<std::size_t>(got));
        }
    } catch (...) {
        zip_fclose(file);
        throw;
    }
    zip_fclose(file);
    // The byte total is compared with the size in the directory. For an entry of 1000 bytes, a
    // read ending at 800 bytes is reported as cut short.
    if (total != entry.size)
        throw Error(ErrorKind::CorruptFile, entry.name + " in the archive " + path_ + " is cut short");
}

void ZipReader::extract(std::size_t index, const std::string& filePath, db::FileSystem& files,
                        const std::function<void(uint64_t)>& onBytes) const {
    // The file is created or truncated before any byte is read. onBytes receives the running
    // total, e.g. 65536, then 131072.
    auto out = files.open(filePath, db::OpenMode::CreateTruncate);
    uint64_t written = 0;
    read(index, [&](const char* data, std::size_t size) {
        out->writeAt(written, data, size);
        written += size;
        if (onBytes) onBytes(written);
    });
    // Synced, so that what the checks read is what the replacement installs.
    out->sync();
}

// ---------------------------------------------------------------- checking

std::string verifyZip(const std::string& archivePath, const std::vector<ZipSource>& sources,
                      const std::string& password) {
    try {
        ZipReader reader(archivePath, password);
        std::map<std::string, std::size_t> byName;
        // With duplicate names the later index is kept in the map.
        for (std::size_t i = 0; i < reader.entries().size(); ++i) byName[reader.entries()[i].name] = i;
        // The count is compared first, so extra entries are caught even when every source name is
        // found.
        if (reader.entries().size() != sources.size())
            return "The archive " + archivePath + " holds " + std::to_string(reader.entries().size()) +
                   " files instead of " + std::to_string(sources.size()) + ".";
        for (const auto& source : sources) {
            const auto it = byName.find(source.entryName);
            if (it == byName.end()) return source.entryName + " is missing from the archive " + archivePath + ".";
            uint32_t crc = 0;
            uint64_t size = 0;
            if (!fileChecksum(source.filePath, crc, size)) return "Cannot read " + source.filePath + ".";
            const auto& entry = reader.entries()[it->second];
            // The directory's CRC and size are compared first. The full read below then makes
            // libzip decrypt, inflate and check the CRC, so a wrong password or damaged data
            // throws and becomes the returned text.
            if (entry.crc != crc || entry.size != size)
                return source.entryName + " in the archive " + archivePath + " does not match " + source.filePath + ".";
            reader.read(it->second, [](const char*, std::size_t) {});
        }
    } catch (const Error& e) {
        // Only db::Error is turned into text; other exceptions pass to the caller.
        return e.what();
    }
    return {};
}

}  // namespace vv::data
