/*
 * Implements the table object over one DBF file: opening and creating it, reading its header,
 * reading and writing records, moving among visible records, the filter and memo lookups. All
 * state lives in the TableRep behind rep_, so the helpers share the current record, cached header,
 * record count and scan window. open leads to openFiles, which locks the file, parses the header,
 * attaches the memo file and cipher, opens the index and order, then moves to the first record.
 * Physical-order moves read through windowRecord's block cache of decrypted records; with a tag
 * order active they hand off to the ordered* helpers.
 */
#include "db/table.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "db/byte_order.h"
#include "db/error.h"
#include "db/field_codec.h"
#include "db/file_name.h"
#include "db/lock_layout.h"
#include "db/table_index_lock.h"
#include "db/table_rep.h"
#include "db/table_rewrite.h"

namespace vv::db {
namespace {

// One switch for every Table object in the process, open or not; atomic so it can be read and set
// from any thread.
std::atomic<bool> gShowDeleted{false};

// Records read at once while scanning; big enough to make a scan one read
// per few hundred records, small enough to stay in the CPU cache.
constexpr std::size_t kWindowBytes = 256 * 1024;

}  // namespace

// ---------------------------------------------------------------- opening

Table::Table() : rep_(std::make_unique<TableRep>()) {}

// A table counts as open exactly while it holds the DBF handle; close and a failed openFiles both
// drop it.
bool Table::isOpen() const { return rep_->dbf_ != nullptr; }
const std::string& Table::name() const { return rep_->name_; }
const std::string& Table::path() const { return rep_->path_; }
const std::string& Table::folder() const { return rep_->folder_; }
unsigned char Table::version() const { return rep_->header_.version; }
const CodePage& Table::codePage() const { return *rep_->codePage_; }
const FieldList& Table::fields() const { return rep_->header_.fields; }
uint16_t Table::recordLength() const { return rep_->header_.recordLength; }
Date Table::lastUpdate() const { return rep_->header_.lastUpdate; }
bool Table::exclusive() const { return rep_->options_.exclusive; }
bool Table::hasMemoFile() const { return rep_->memo_ != nullptr; }
void Table::setShowsDeleted(bool show) { rep_->showsDeleted_ = show; }
// Either switch is enough: a table shows deleted records when its own flag or the program-wide one
// is on.
bool Table::showsDeleted() const { return rep_->showsDeleted_ || showDeleted(); }
bool Table::isEncrypted() const { return rep_->header_.encrypted; }
bool Table::eof() const { return rep_->eof_; }
bool Table::bof() const { return rep_->bof_; }
uint32_t Table::recno() const { return rep_->recno_; }
Table::State Table::state() const { return rep_->state_; }
const std::string& Table::indexName() const { return rep_->indexName_; }
bool Table::hasIndex() const { return rep_->index_ != nullptr; }
const std::string& Table::filter() const { return rep_->filterText_; }
const std::vector<unsigned char>& Table::recordBytes() const { return rep_->record_; }
std::string Table::describe() const { return rep_->name_; }
// Zeroing the count makes the next windowRecord call miss and read from disk; the buffer itself is
// kept and only resized.
void Table::invalidateWindow() { rep_->windowCount_ = 0; }

std::unique_ptr<Table> Table::open(const std::string& folder, const std::string& fileName, const OpenOptions& options) {
    std::unique_ptr<Table> t(new Table());
    t->rep_->options_ = options;
    // A null fileSystem in the options means the local file system.
    t->rep_->fs_ = options.fileSystem ? options.fileSystem : &FileSystem::local();
    t->rep_->folder_ = folder;
    const std::string wanted = withExtension(fileName, ".DBF");
    // The search ignores case; the error shows the wanted name in upper case and "." for an empty
    // folder.
    const auto found = t->rep_->fs_->findIgnoringCase(folder, wanted);
    if (!found)
        throw Error(ErrorKind::FileNotFound, "Table " + upperAscii(wanted) + " was not found in " +
                                                 (folder.empty() ? std::string(".") : folder));
    t->rep_->path_ = *found;
    t->rep_->name_ = fileNameOf(t->rep_->path_);
    // Collected before the pending check so the rewrite recovery also sees the memo and index
    // files lying beside the table.
    const auto companions = t->companionPaths();
    if (table_rewrite::pending(*t->rep_->fs_, t->rep_->path_, companions)) {
        // An encryption or rebuild was interrupted: finish or undo it, but
        // only when nobody else is using the table (it may be running now).
        auto probe = t->rep_->fs_->open(t->rep_->path_, OpenMode::ReadWrite);
        if (!probe->tryLock(lock_layout::kTableOpen, 1, LockType::Exclusive))
            throw Error(ErrorKind::ExclusiveConflict, t->rep_->name_ + " is being converted by another user");
        table_rewrite::recover(*t->rep_->fs_, folder, t->rep_->path_, companions);
    }
    t->openFiles();
    return t;
}

void Table::openFiles() {
    // A read-only open also opens the file read-only, so later writes go to a read-only handle.
    rep_->dbf_ = rep_->fs_->open(rep_->path_, rep_->options_.readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
    const LockType type = rep_->options_.exclusive ? LockType::Exclusive : LockType::Shared;
    // Shared lock for a normal open, exclusive for an exclusive one; on failure the handle is
    // dropped first so isOpen() stays false.
    if (!rep_->dbf_->tryLock(lock_layout::kTableOpen, 1, type)) {
        rep_->dbf_.reset();
        throw Error(ErrorKind::ExclusiveConflict,
                    rep_->options_.exclusive
                        ? rep_->name_ + " is open in another window or by another user; it cannot be opened exclusively"
                        : rep_->name_ + " is opened exclusively by another user");
    }
    try {
        readHeader();
        rep_->codePage_ = &CodePage::forLanguageDriver(rep_->header_.codePage);
        if (rep_->header_.hasMemoFields()) {
            // Only the dBase III memo version uses a .DBT file, which is always opened read-only;
            // every other memo-bearing version uses .FPT.
            const bool dbt = rep_->header_.version == dbf::kVersionDbase3Memo;
            const std::string memoName = replaceExtension(rep_->name_, dbt ? ".DBT" : ".FPT");
            const auto memoPath = rep_->fs_->findIgnoringCase(rep_->folder_, memoName);
            if (!memoPath)
                throw Error(ErrorKind::FileNotFound,
                            "The memo file " + upperAscii(memoName) + " of " + rep_->name_ + " is missing");
            rep_->memo_ = std::make_unique<MemoFile>(
                rep_->fs_->open(*memoPath, rep_->options_.readOnly || dbt ? OpenMode::ReadOnly : OpenMode::ReadWrite),
                dbt ? MemoFile::Format::Dbt : MemoFile::Format::Fpt);
        }
        // Without a password yet, cipher_ stays null and the table is left empty below until the
        // password is given.
        if (rep_->header_.encrypted && !rep_->password_.empty())
            rep_->cipher_ = TableCipher::open(rep_->header_.cipherBlock, rep_->password_);
    } catch (...) {
        rep_->memo_.reset();
        rep_->dbf_.reset();
        throw;
    }
    // count_ starts from the parsed header; reloadRecordCount later re-reads the stored count from
    // disk.
    rep_->count_ = rep_->header_.recordCount;
    // Built once per open; leaveEmpty reuses it, and it is the current record until the first
    // move.
    rep_->blank_ = blankRecord();
    rep_->record_ = rep_->blank_;
    invalidateWindow();
    // The index and saved order are set up before the first move so first() already walks the tag
    // order.
    openIndex();
    restoreOrder();
    // An encrypted table shows nothing until the password is given.
    if (rep_->header_.encrypted && !rep_->cipher_)
        leaveEmpty();
    else
        first();
}

std::vector<std::string> Table::companionPaths() const {
    std::vector<std::string> out;
    // Only files that exist are listed, in FPT, DBT, CDX order, each found without regard to case.
    for (const char* ext : {".FPT", ".DBT", ".CDX"})
        if (auto p = rep_->fs_->findIgnoringCase(rep_->folder_, replaceExtension(rep_->name_, ext))) out.push_back(*p);
    return out;
}

void Table::readHeader() {
    // Two reads: the fixed part first to learn the full header length, then the whole header.
    unsigned char fixed[dbf::kFixedHeaderSize];
    if (rep_->dbf_->readAt(0, fixed, sizeof fixed) != sizeof fixed)
        throw Error(ErrorKind::CorruptFile, rep_->name_ + ": the file is too short to be a table");
    const uint16_t length = DbfHeader::headerLengthOf(fixed);
    // At least the fixed size: a stored header length of 264 reads 264 bytes, while a length
    // smaller than kFixedHeaderSize still reads the fixed part.
    std::vector<unsigned char> bytes(std::max<std::size_t>(length, dbf::kFixedHeaderSize));
    const std::size_t got = rep_->dbf_->readAt(0, bytes.data(), bytes.size());
    // A file shorter than the header hands parse the shortened bytes, and parse judges them.
    bytes.resize(got);
    // The size is taken after the header: another user may append meanwhile,
    // and the file only grows, so it then holds at least what the header counts.
    const uint64_t size = rep_->dbf_->size();
    rep_->header_ = DbfHeader::parse(bytes, size, rep_->name_);
}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the files are closed regardless.
    }
}

void Table::flush() {
    requireOpen();
    if (!rep_->dirty_) return;
    if (rep_->memo_) rep_->memo_->sync();
    if (rep_->index_) rep_->index_->sync();
    rep_->dbf_->sync();
    rep_->dirty_ = false;
}

void Table::close() {
    // Closing twice, or after a failed open, does nothing.
    if (!rep_->dbf_) return;
    // A pending insert or edit is dropped, not posted: pending memos are cleared and the state
    // forced back to Browse before anything is flushed.
    rep_->pendingMemos_.clear();
    rep_->state_ = State::Browse;
    releaseRecordLock();
    // Flushed while memo and index are still open, then closed in order index, memo, DBF.
    flush();
    closeIndex();
    rep_->memo_.reset();
    rep_->dbf_.reset();  // releases the open lock with the file
    rep_->cipher_.reset();
}

void Table::create(const std::string& folder, const std::string& fileName, const FieldList& fields,
                   const CreateOptions& options) {
    FileSystem& fs = options.fileSystem ? *options.fileSystem : FileSystem::local();
    const std::string name = withExtension(fileName, ".DBF");
    // An existing table is removed only with overwrite; otherwise creation fails before any file
    // is touched.
    if (auto existing = fs.findIgnoringCase(folder, name)) {
        if (!options.overwrite)
            throw Error(ErrorKind::InvalidArgument, "Table " + upperAscii(name) + " already exists");
        fs.remove(*existing);
    }
    unsigned char version = options.version;
    // Version 0 means pick one: any Integer, Double, Currency, DateTime or Blob field gives VFP;
    // otherwise any memo-like field gives FoxPro 2 with memo; otherwise plain dBase III.
    if (version == 0) {
        const bool needsVfp = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) {
            return f.type == FieldType::Integer || f.type == FieldType::Double || f.type == FieldType::Currency ||
                   f.type == FieldType::DateTime || f.type == FieldType::Blob;
        });
        const bool memo = std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return f.isMemoLike(); });
        version = needsVfp ? dbf::kVersionVfp : memo ? dbf::kVersionFoxPro2Memo : dbf::kVersionDbase3;
    }
    DbfHeader header = DbfHeader::forNewTable(fields, version, options.codePage);
    if (header.hasMemoFields()) {
        // The memo file is always .FPT here, and an existing one of that name is removed even
        // without overwrite.
        const std::string memoName = replaceExtension(name, ".FPT");
        if (auto existing = fs.findIgnoringCase(folder, memoName)) fs.remove(*existing);
        MemoFile::create(fs, joinPath(folder, memoName));
    }
    auto bytes = header.serialize();
    // A new table has no records, so the file is the header followed by one end-of-file marker.
    bytes.push_back(dbf::kEofMarker);
    auto file = fs.open(joinPath(folder, name), OpenMode::CreateNew);
    file->writeAt(0, bytes.data(), bytes.size());
    file->sync();
}

std::string Table::engineVersion() { return "Vek Voro table engine 1.0 (FoxPro DBF/FPT/CDX)"; }

// Takes effect on every table at its next visibility check, including tables already open.
void Table::setShowDeleted(bool show) { gShowDeleted = show; }
bool Table::showDeleted() { return gShowDeleted; }

// ---------------------------------------------------------------- fields

int Table::fieldIndex(std::string_view name) const {
    const auto& fs = rep_->header_.fields;
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const auto& n = fs[i].name;
        // Only the searched name's a–z are folded to upper case; stored names are compared as they
        // are, so "c_last" matches a stored "C_LAST".
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return a == ((b >= 'a' && b <= 'z') ? b - 32 : b);
            }))
            return static_cast<int>(i);
    }
    return -1;
}

int Table::requireField(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw Error(ErrorKind::FieldNotFound, rep_->name_ + " has no field " + upperAscii(name));
    return i;
}

const FieldDef& Table::field(std::string_view name) const { return rep_->header_.fields[requireField(name)]; }

void Table::requireOpen() const {
    if (!rep_->dbf_) throw Error(ErrorKind::InvalidState, "The table " + rep_->name_ + " is closed");
}

void Table::requireExclusive(const char* what) const {
    // `what` names the operation in the error text.
    requireOpen();
    if (!rep_->options_.exclusive)
        throw Error(ErrorKind::ExclusiveConflict, std::string(what) + " needs " + rep_->name_ + " opened exclusively");
}

void Table::requireCipher() const {
    // A plain table always passes; an encrypted one passes once a cipher has been opened.
    if (rep_->header_.encrypted && !rep_->cipher_)
        throw Error(ErrorKind::WrongPassword, rep_->name_ + " is encrypted: the table password is needed to read it");
}

// ---------------------------------------------------------------- records on disk

uint32_t Table::readStoredCount() {
    unsigned char b[4];
    // Read from disk, not from the cached header, so appends by other openers are seen.
    rep_->dbf_->readExact(dbf::kOffsetRecordCount, b, 4);
    return readLe32(b);
}

uint32_t Table::reloadRecordCount() {
    const uint32_t count = readStoredCount();
    const uint64_t size = rep_->dbf_->size();
    // Records that fit in the file after the header; e.g. headerLength 264, recordLength 100, size
    // 1265 gives (1265-264)/100 = 10, so a stored count of 11 is corrupt. A trailing end-of-file
    // byte is dropped by the division.
    const uint64_t fits =
        size > rep_->header_.headerLength ? (size - rep_->header_.headerLength) / rep_->header_.recordLength : 0;
    if (count > fits)
        throw Error(ErrorKind::CorruptFile, rep_->name_ + ": the header counts " + std::to_string(count) +
                                                " records but the file holds only " + std::to_string(fits));
    // A changed count invalidates the window, because its blocks were clipped at the old count.
    if (count != rep_->count_) invalidateWindow();
    rep_->count_ = count;
    return count;
}

void Table::writeRecordCount(uint32_t count) {
    // One write over header bytes 1–7: the last-update date as year minus 1900, month, day, then
    // the 32-bit little-endian count. The cached header is updated too, but count_ is not.
    unsigned char b[7];
    const Date today = Date::todayCached();
    b[0] = static_cast<unsigned char>(today.year() - 1900);
    b[1] = static_cast<unsigned char>(today.month());
    b[2] = static_cast<unsigned char>(today.day());
    writeLe32(b + 3, count);
    rep_->dbf_->writeAt(1, b, sizeof b);
    rep_->header_.lastUpdate = today;
    rep_->header_.recordCount = count;
}

const unsigned char* Table::windowRecord(uint32_t recno, bool forward) {
    const std::size_t len = rep_->header_.recordLength;
    // A miss when the window is empty or recno falls outside it; callers pass 1 ≤ recno ≤ count_.
    if (rep_->windowCount_ == 0 || recno < rep_->windowStart_ || recno >= rep_->windowStart_ + rep_->windowCount_) {
        requireCipher();
        // Records per window, at least 1 when one record exceeds kWindowBytes; e.g. 512-byte
        // records give 512 per window.
        const uint32_t per = static_cast<uint32_t>(std::max<std::size_t>(1, kWindowBytes / len));
        // Forward windows start at recno, backward ones end at it: with 512 per window, going back
        // from 700 reads 189–700; from 300 it reads from 1.
        uint32_t start = forward ? recno : (recno > per ? recno - per + 1 : 1);
        // Clipped at the current count: count 600, start 400 and 512 per window read 201 records.
        const uint32_t n = std::min(per, rep_->count_ - start + 1);
        rep_->window_.resize(std::size_t{n} * len);
        const std::size_t got = rep_->dbf_->readAt(rep_->header_.headerLength + uint64_t{start - 1} * len,
                                                   rep_->window_.data(), rep_->window_.size());
        if (got != rep_->window_.size())
            throw Error(ErrorKind::CorruptFile,
                        rep_->name_ + ": the file ends inside record " + std::to_string(start + got / len));
        if (rep_->cipher_)
            for (uint32_t i = 0; i < n; ++i)
                rep_->cipher_->decryptRecord(start + i, rep_->window_.data() + i * len + 1, len - 1);
        rep_->windowStart_ = start;
        rep_->windowCount_ = n;
    }
    // The pointer stays valid only until the next window reload, which may reallocate the buffer.
    return rep_->window_.data() + std::size_t{recno - rep_->windowStart_} * len;
}

void Table::loadRecord(uint32_t recno, std::vector<unsigned char>& out) {
    requireCipher();
    out.resize(rep_->header_.recordLength);
    // Reads one record straight from the file, neither using nor updating the scan window.
    rep_->dbf_->readExact(rep_->header_.headerLength + uint64_t{recno - 1} * rep_->header_.recordLength, out.data(),
                          out.size());
    if (rep_->cipher_) rep_->cipher_->decryptRecord(recno, out.data() + 1, out.size() - 1);
}

void Table::writeRecord(uint32_t recno, const std::vector<unsigned char>& bytes, bool appendEof) {
    // Writes that land inside the window update its plain copy; writes outside it leave the window
    // as is.
    const uint64_t offset = rep_->header_.headerLength + uint64_t{recno - 1} * rep_->header_.recordLength;
    // Keep the plain copy in the scan window so this process sees its own change.
    if (rep_->windowCount_ && recno >= rep_->windowStart_ && recno < rep_->windowStart_ + rep_->windowCount_)
        std::memcpy(rep_->window_.data() + std::size_t{recno - rep_->windowStart_} * rep_->header_.recordLength,
                    bytes.data(), bytes.size());
    rep_->writeBuffer_.assign(bytes.begin(), bytes.end());
    // Encryption works on the reused writeBuffer_ copy, so `bytes` and the window stay plain; byte
    // 0 is left unencrypted.
    if (rep_->cipher_)
        rep_->cipher_->encryptRecord(recno, rep_->writeBuffer_.data() + 1, rep_->writeBuffer_.size() - 1);
    // The marker goes out in the same write, right after the record.
    if (appendEof) rep_->writeBuffer_.push_back(dbf::kEofMarker);
    // Marked dirty so the next flush syncs the files.
    rep_->dirty_ = true;
    rep_->dbf_->writeAt(offset, rep_->writeBuffer_.data(), rep_->writeBuffer_.size());
}

std::vector<unsigned char> Table::blankRecord() const {
    // Starts as all spaces, then each field's codec writes its own blank form.
    std::vector<unsigned char> r(rep_->header_.recordLength, ' ');
    for (const auto& f : rep_->header_.fields) field_codec::setBlank(f, r.data());
    return r;
}

// ---------------------------------------------------------------- moving

bool Table::visible(uint32_t recno, const unsigned char* record) const {
    // Deleted records are rejected before the filter, so the filter never sees a hidden deleted
    // record; with no filter set, every other record is visible.
    if (record[0] == dbf::kDeletedFlag && !showsDeleted()) return false;
    if (!rep_->filter_.valid()) return true;
    return rep_->filter_.evalLogical(RecordView{record, recno, this});
}

uint32_t Table::seekVisible(uint32_t from, int step) {
    // Stops when r leaves 1..count_: stepping -1 from 1 wraps r to 0, which ends the loop; the
    // result 0 means none.
    for (uint32_t r = from; r >= 1 && r <= rep_->count_; r += step) {
        // The direction goes to windowRecord so a backward scan loads the block ending at r.
        const unsigned char* rec = windowRecord(r, step > 0);
        if (visible(r, rec)) return r;
    }
    return 0;
}

void Table::setCurrent(uint32_t recno, const unsigned char* loaded) {
    rep_->recno_ = recno;
    // In a tag's order records come one by one from all over the file.
    const unsigned char* rec = loaded ? loaded : rep_->orderCdx_ ? orderedRecord(recno) : windowRecord(recno, true);
    if (!rec) throw Error(ErrorKind::CorruptFile, rep_->name_ + " has no record " + std::to_string(recno));
    // Copied out so later window reloads cannot change the current record.
    rep_->record_.assign(rec, rec + rep_->header_.recordLength);
}

void Table::leaveEmpty() {
    rep_->recno_ = 0;
    // The remembered index entry is cleared too, so an ordered move does not go on from a stale
    // entry.
    rep_->entryRecno_ = 0;
    rep_->eof_ = rep_->bof_ = true;
    rep_->record_ = rep_->blank_;
}

void Table::first() {
    requireOpen();
    // A pending insert or edit is posted before any move.
    if (rep_->state_ != State::Browse) post();
    if (rep_->orderCdx_) return orderedFirst();
    reloadRecordCount();
    // The window is always dropped here, even when the count did not change, so the pass reads
    // current data.
    invalidateWindow();  // a new pass reads what other users posted meanwhile
    const uint32_t r = seekVisible(1, +1);
    if (r == 0) return leaveEmpty();
    setCurrent(r);
    // At the first visible record bof() is true, just as eof() is true at the last one after
    // last().
    rep_->bof_ = true;
    rep_->eof_ = false;
}

void Table::last() {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    if (rep_->orderCdx_) return orderedLast();
    reloadRecordCount();
    invalidateWindow();
    const uint32_t r = seekVisible(rep_->count_, -1);
    if (r == 0) return leaveEmpty();
    setCurrent(r);
    rep_->eof_ = true;
    rep_->bof_ = false;
}

void Table::next() {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    // Once past the end, or with no current record, next() only keeps eof set.
    if (rep_->eof_ || rep_->recno_ == 0) {
        rep_->eof_ = true;
        return;
    }
    if (rep_->orderCdx_) return orderedStep(true);
    // Another user may have appended since we last looked.
    if (rep_->recno_ >= rep_->count_) reloadRecordCount();
    const uint32_t r = seekVisible(rep_->recno_ + 1, +1);
    rep_->bof_ = false;
    if (r == 0) {
        rep_->eof_ = true;
        return;
    }
    setCurrent(r);
}

void Table::prior() {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    if (rep_->bof_ || rep_->recno_ == 0) {
        rep_->bof_ = true;
        return;
    }
    if (rep_->orderCdx_) return orderedStep(false);
    // From record 1 there is nothing before it, so no search is made and bof is set.
    const uint32_t r = rep_->recno_ > 1 ? seekVisible(rep_->recno_ - 1, -1) : 0;
    rep_->eof_ = false;
    if (r == 0) {
        rep_->bof_ = true;
        return;
    }
    setCurrent(r);
}

bool Table::isEmpty() {
    requireOpen();
    // The ordered check is used only when ordersBeyondRecords() holds; otherwise one visible
    // record in physical order settles it.
    if (rep_->orderCdx_ && ordersBeyondRecords()) return orderedEmpty();
    reloadRecordCount();
    return seekVisible(1, +1) == 0;
}

// Goes to the physical record without a visibility check: a deleted or filtered-out record can
// become current.
void Table::go(uint32_t recno) {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    reloadRecordCount();
    if (recno < 1 || recno > rep_->count_)
        throw Error(ErrorKind::InvalidArgument, rep_->name_ + " has no record " + std::to_string(recno) + " (it has " +
                                                    std::to_string(rep_->count_) + ")");
    // The window is dropped so the record is read fresh from disk.
    invalidateWindow();
    setCurrent(recno);
    rep_->entryRecno_ = 0;
    rep_->eof_ = rep_->bof_ = false;
}

bool Table::hasRecord(uint32_t recno) {
    requireOpen();
    reloadRecordCount();
    return recno >= 1 && recno <= rep_->count_;
}

void Table::refresh() {
    requireOpen();
    invalidateWindow();
    if (rep_->index_) {
        // The lock exists only for this empty block, so it is taken and released before the count
        // is re-read.
        IndexLock lock(*this, LockType::Shared);
    }
    reloadRecordCount();
    // The current record is re-read only in Browse, so pending changes survive; a number beyond
    // the new count is left as it was.
    if (rep_->state_ == State::Browse && rep_->recno_ != 0 && rep_->recno_ <= rep_->count_) setCurrent(rep_->recno_);
}

// Counts every physical record, deleted and filtered ones included.
uint32_t Table::recordCount() {
    requireOpen();
    return reloadRecordCount();
}

uint32_t Table::count() {
    requireOpen();
    if (rep_->orderCdx_ && ordersBeyondRecords()) return orderedCount();
    reloadRecordCount();
    uint32_t n = 0;
    // A full pass through the window over every record, so the cost grows with the file size.
    for (uint32_t r = 1; r <= rep_->count_; ++r)
        if (visible(r, windowRecord(r, true))) ++n;
    return n;
}

// ---------------------------------------------------------------- filter

void Table::setFilter(std::string_view expression) {
    requireOpen();
    // Text of only spaces and tabs counts as empty and clears the filter.
    if (expression.find_first_not_of(" \t") == std::string_view::npos) {
        rep_->filter_ = Expression();
        rep_->filterText_.clear();
    } else {
        // Compiled before anything is assigned, so a BadExpression leaves the old filter and its
        // text in place.
        Expression compiled = Expression::compileFilter(expression, rep_->header_.fields, *rep_->codePage_);
        rep_->filter_ = std::move(compiled);
        rep_->filterText_ = std::string(expression);
    }
    // In Browse the cursor moves to the first record the new filter shows; in Insert or Edit the
    // pending record is kept.
    if (rep_->state_ == State::Browse) first();
}

// ---------------------------------------------------------------- memo access

std::string Table::readMemo(const FieldDef& f, const unsigned char* record, uint32_t recno) const {
    // The location text names the record only when its number is known (non-zero).
    const std::string where =
        rep_->name_ + ": the memo " + f.name + (recno ? " of record " + std::to_string(recno) : "");
    const auto block = field_codec::memoBlock(f, record);
    if (!block) throw Error(ErrorKind::CorruptFile, where + " has a damaged pointer");
    // Block 0 means the field holds no memo; with no memo file open the result is also empty.
    if (*block == 0 || !rep_->memo_) return {};
    try {
        std::string data = rep_->memo_->read(*block);
        // Only non-empty memo data is decrypted.
        if (rep_->cipher_ && !data.empty()) data = rep_->cipher_->openMemo(data);
        return data;
    } catch (const Error& e) {
        // The error kind is kept; the message gains the table, field and record.
        throw Error(e.kind(), where + " cannot be read (" + e.what() + ")");
    }
}

std::string Table::memoText(const FieldDef& field, const unsigned char* record) const {
    // A record a scan hands out is not the current one: its number is not known here.
    return readMemo(field, record, record == rep_->record_.data() ? rep_->recno_ : 0);
}

}  // namespace vv::db
