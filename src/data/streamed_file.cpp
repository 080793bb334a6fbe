#include "data/streamed_file.h"

#include <memory>
#include <streambuf>
#include <vector>

#include "data/durable_file.h"
#include "db/error.h"

namespace vv::data {
namespace {

// An output stream's buffer that writes a file of the file system seam; a
// failed write shows as a failed stream, as with std::ofstream.
class FileStreamBuffer final : public std::streambuf {
public:
    explicit FileStreamBuffer(db::File& file) : file_(file), buffer_(1 << 16) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        if (size == 0) return 0;
        file_.writeAt(written_, pbase(), size);
        written_ += size;
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return 0;
    }

private:
    db::File& file_;
    std::vector<char> buffer_;
    uint64_t written_ = 0;
};

void removeQuietly(db::FileSystem& files, const std::string& path) {
    try {
        if (files.exists(path)) files.remove(path);
    } catch (const db::Error&) {
        // Left behind; the next save of that name writes over it.
    }
}

}  // namespace

bool saveStreamedFile(const std::string& path, const std::function<bool(std::ostream&)>& write, db::FileSystem& files) {
    const std::string partial = path + ".partial";
    std::unique_ptr<db::File> file;
    try {
        file = files.open(partial, db::OpenMode::CreateTruncate);
    } catch (const db::Error& e) {
        throw db::Error(db::ErrorKind::Io, path + ": cannot be written (" + e.what() + ")");
    }
    bool finished = false;
    {
        FileStreamBuffer buffer(*file);
        std::ostream out(&buffer);
        try {
            finished = write(out);
        } catch (...) {
            // The writer gave up (a record it could not read): no partial file stays.
            file.reset();
            removeQuietly(files, partial);
            throw;
        }
        out.flush();
        if (!out) {
            file.reset();
            removeQuietly(files, partial);
            throw db::Error(db::ErrorKind::Io, path + ": the disk refused the file (is it full?)");
        }
    }
    if (!finished) {
        file.reset();
        removeQuietly(files, partial);
        return false;
    }
    try {
        file->sync();
        file.reset();
        files.rename(partial, path);
    } catch (const db::Error& e) {
        file.reset();
        removeQuietly(files, partial);
        throw db::Error(db::ErrorKind::Io, path + ": cannot be written (" + e.what() + ")");
    }
    syncFolder(folderOf(path), files);
    return true;
}

}  // namespace vv::data
