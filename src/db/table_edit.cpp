// The changing half of Table: states, record locks, posting, field setters.
#include <charconv>
#include <cmath>
#include <cstring>

#include "db/byte_order.h"
#include "db/error.h"
#include "db/field_codec.h"
#include "db/lock_layout.h"
#include "db/table.h"
#include "db/table_rep.h"
#include "db/table_index_lock.h"

namespace vv::db {
namespace {

// Strips spaces only, not tabs or other whitespace; an empty or all-space input gives an empty
// string. For "  T " the first kept index is 2 and the last is 2, so the copy is "T".
std::string trimmedCopy(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace

// Starts a new record in memory: any edit or insert under way is posted first, then the blank
// record is copied in and no record lock is taken, since nothing on disk is touched until post().
void Table::append() {
    requireOpen();
    if (rep_->options_.readOnly) throw Error(ErrorKind::ReadOnly, rep_->name_ + " is open read-only");
    requireCipher();
    if (rep_->state_ != State::Browse) post();
    rep_->record_ = rep_->blank_;
    rep_->pendingMemos_.clear();
    rep_->state_ = State::Insert;
    // Record number 0 marks the record as not yet stored; post() assigns it the stored count plus
    // one.
    rep_->recno_ = 0;
    rep_->eof_ = rep_->bof_ = false;
}

// Puts the current record into Edit state under a record lock. Calling it again while editing does
// nothing; a pending insert is posted first; with no current record it behaves as append().
void Table::edit() {
    requireOpen();
    if (rep_->options_.readOnly) throw Error(ErrorKind::ReadOnly, rep_->name_ + " is open read-only");
    if (rep_->state_ == State::Edit) return;
    if (rep_->state_ == State::Insert) post();
    // After an insert is posted, storeRecord has set recno_, so this branch is taken only when
    // there was no current record to begin with.
    if (rep_->recno_ == 0) return append();  // nothing to edit: start a new record instead
    requireCipher();
    if (!rep_->options_.exclusive) {
        // Each record has its own lock byte at kRecordBase plus its number; tryLock reports a
        // conflict at once instead of waiting for the other user.
        if (!rep_->dbf_->tryLock(lock_layout::kRecordBase + rep_->recno_, 1, LockType::Exclusive))
            throw Error(ErrorKind::LockConflict,
                        "Record " + std::to_string(rep_->recno_) + " of " + rep_->name_ + " is locked by another user");
        // Remembered separately so releaseRecordLock unlocks this byte even if recno_ changes
        // before the lock is let go.
        rep_->lockedRecno_ = rep_->recno_;
    }
    try {
        // Edit what is on disk now, not what we read a while ago.
        loadRecord(rep_->recno_, rep_->record_);
        // The before image lets the index update remove the record's old keys; it is kept only
        // when an index is open.
        if (rep_->index_) rep_->original_ = rep_->record_;
    } catch (...) {
        // A failed reload must not leave the record locked while the table stays in Browse state.
        releaseRecordLock();
        throw;
    }
    rep_->pendingMemos_.clear();
    rep_->state_ = State::Edit;
}

// Does nothing when no record is locked, and resets the number so a second call is harmless.
void Table::releaseRecordLock() {
    if (rep_->lockedRecno_ != 0 && rep_->dbf_) rep_->dbf_->unlock(lock_layout::kRecordBase + rep_->lockedRecno_, 1);
    rep_->lockedRecno_ = 0;
}

// Writes each memo edited since edit() or append() to the memo file and stores the returned block
// number in the record, so the record bytes posted next point at the new text. The old block
// number (0 when the field had none) is passed so the memo file can reuse or replace it.
void Table::storePendingMemos() {
    for (auto& [index, text] : rep_->pendingMemos_) {
        const FieldDef& f = rep_->header_.fields[index];
        const uint32_t old = field_codec::memoBlock(f, rep_->record_.data()).value_or(0);
        // Empty texts are written without sealing; others are sealed when the table has a cipher.
        const std::string stored = (rep_->cipher_ && !text.empty()) ? rep_->cipher_->sealMemo(text) : text;
        field_codec::setMemoBlock(f, rep_->record_.data(), rep_->memo_->write(old, stored));
    }
    rep_->pendingMemos_.clear();
}

// Stores the record in Edit or Insert state. Memos are written before the record so their block
// numbers are part of it; the record lock is released only at the end, so a post that throws keeps
// the table in its editing state with the lock still held.
void Table::post() {
    requireOpen();
    if (rep_->state_ == State::Browse) return;
    checkIndexBeforePost();
    storePendingMemos();
    const bool inserted = rep_->state_ == State::Insert;
    {
        // The index lock is taken before the record is written and let go
        // only when every tag holds it: nobody can reach the record, edit it
        // and post before its keys are in.
        IndexLock indexLock(*this, LockType::Exclusive);
        // The count is re-read under the header lock: another user may have
        // appended meanwhile. The record goes to disk before the count that
        // makes it visible, so a crash between the two leaves no torn record.
        const bool lockHeader = inserted && !rep_->options_.exclusive;
        if (lockHeader) rep_->dbf_->lock(lock_layout::kTableHeader, 1, LockType::Exclusive);
        try {
            // With exclusive use nobody else appends: the count we hold is current.
            const uint32_t recno =
                inserted ? (rep_->options_.exclusive ? rep_->count_ : readStoredCount()) + 1 : rep_->recno_;
            storeRecord(recno, inserted);
        } catch (...) {
            if (lockHeader) rep_->dbf_->unlock(lock_layout::kTableHeader, 1);
            throw;
        }
        if (lockHeader) rep_->dbf_->unlock(lock_layout::kTableHeader, 1);
        if (rep_->index_) {
            // The index change is committed only after the record and, for an insert, the count
            // are on disk.
            rep_->index_->commitChange();
            if (!rep_->options_.exclusive)
                rep_->index_->noteOwnWrites();  // nobody else writes to an exclusive user's file
        }
    }
    // The record is stored: from here on the table is browsing it.
    rep_->state_ = State::Browse;
    rep_->eof_ = rep_->bof_ = false;
    rep_->entryRecno_ = 0;
    // The record may have moved in the order: find it again on the next move.
    if (rep_->orderCdx_) rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);
    // Released last, after the record, count and index are stored, so nobody can lock the record
    // while its keys are still being written.
    releaseRecordLock();
}

// Writes one record together with its index change. For an insert there are no old keys, so the
// update gets a null before image; the stored count and count_ are raised only after the record
// bytes are written, and recno_ is set only when everything succeeded.
void Table::storeRecord(uint32_t recno, bool inserted) {
    if (rep_->index_) {
        // The index change is worked out in memory and marked on disk
        // before the record is written; its pages follow the record.
        rep_->index_->beginChange();
        try {
            rep_->index_->update(recno, inserted ? nullptr : rep_->original_.data(), rep_->record_.data(), this);
        } catch (...) {
            abandonIndexChange();
            throw;
        }
    }
    try {
        writeRecord(recno, rep_->record_, inserted);
        if (inserted) {
            writeRecordCount(recno);
            rep_->count_ = recno;
        }
    } catch (...) {
        // What reached the disk is unknown: the index is rebuilt from the records.
        if (rep_->index_) abandonIndexChange();
        throw;
    }
    rep_->recno_ = recno;
}

// Drops the pending index change and rebuilds the index from the records; only an Error from the
// rebuild is caught, while any other exception propagates.
void Table::abandonIndexChange() {
    rep_->index_->abandonChange();
    try {
        recoverIndex();
    } catch (const Error& e) {
        // The mark stays on disk, so the next user repairs it; this table
        // object no longer trusts what it holds.
        closeIndex();
        rep_->indexProblem_ = "The index of " + rep_->name_ + " could not be brought up to date (" + e.what() + ")";
    }
}

// Discards changes without storing them: pending memos are dropped and the lock released. After an
// insert, or with no current record, the table moves to the last record; after an edit the record
// is read again from disk to undo field changes.
void Table::cancel() {
    requireOpen();
    if (rep_->state_ == State::Browse) return;
    rep_->pendingMemos_.clear();
    releaseRecordLock();
    const bool wasInsert = rep_->state_ == State::Insert;
    rep_->state_ = State::Browse;
    if (wasInsert || rep_->recno_ == 0) {
        // Back to where the user was before the append.
        last();
        return;
    }
    loadRecord(rep_->recno_, rep_->record_);
}

// A record buffer that is still empty counts as not deleted.
bool Table::isDeleted() const { return rep_->record_.size() && rep_->record_[0] == dbf::kDeletedFlag; }

// Marks the current record deleted and posts it; field changes already made in Edit state are
// posted with the mark, but pending memo edits are dropped. An unposted insert is just cancelled.
void Table::deleteRecord() {
    requireOpen();
    if (rep_->state_ == State::Insert) return cancel();
    if (rep_->recno_ == 0) throw Error(ErrorKind::InvalidState, rep_->name_ + " has no current record to delete");
    if (rep_->state_ == State::Browse) edit();
    rep_->record_[0] = dbf::kDeletedFlag;
    rep_->pendingMemos_.clear();
    post();
    // The deleted record is hidden unless deleted records are shown: move on.
    if (!showsDeleted()) {
        const uint32_t from = rep_->recno_;
        uint32_t r = 0;
        if (rep_->orderCdx_) {
            r = orderedNeighbour();
        } else {
            // Physical order: the next visible record first, then the previous one. With from = 5
            // and no visible record after it, the search restarts at 4 going backwards; from = 1
            // has nothing before it.
            r = seekVisible(from + 1, +1);
            if (r == 0 && from > 1) r = seekVisible(from - 1, -1);
        }
        if (r == 0) return leaveEmpty();
        setCurrent(r);
    }
}

// Clears the deleted mark and posts; during an insert there is nothing stored to recall, so it
// returns silently.
void Table::recall() {
    requireOpen();
    if (rep_->state_ == State::Insert) return;
    if (rep_->recno_ == 0) throw Error(ErrorKind::InvalidState, rep_->name_ + " has no current record to recall");
    if (rep_->state_ == State::Browse) edit();
    rep_->record_[0] = dbf::kActiveFlag;
    post();
}

// Needs exclusive use. Cuts the file back to its header, writes the end-of-file marker right after
// it and sets the count to 0; the memo file is recreated at the same path with the same block
// size, and the index is rebuilt with the same tag definitions.
void Table::emptyTable() {
    requireExclusive("Emptying a table");
    cancel();
    rep_->dbf_->truncate(rep_->header_.headerLength);
    const unsigned char eof = dbf::kEofMarker;
    rep_->dbf_->writeAt(rep_->header_.headerLength, &eof, 1);
    writeRecordCount(0);
    if (rep_->memo_) {
        const uint16_t blockSize = rep_->memo_->blockSize();
        const std::string memoPath = rep_->memo_->file().path();
        // The old MemoFile is destroyed before the file at its path is created again.
        rep_->memo_.reset();
        MemoFile::create(*rep_->fs_, memoPath, blockSize);
        rep_->memo_ = std::make_unique<MemoFile>(rep_->fs_->open(memoPath, OpenMode::ReadWrite), MemoFile::Format::Fpt);
    }
    rep_->dbf_->sync();
    rep_->count_ = 0;
    invalidateWindow();
    if (rep_->index_) rebuildSameIndex(rep_->index_->tagDefinitions());
    leaveEmpty();
}

// ---------------------------------------------------------------- field getters

std::string Table::getText(int index) const {
    // An edited memo that is not yet posted is shown from the pending text, so callers read their
    // own changes before post().
    if (rep_->header_.fields.at(index).isMemoLike())
        if (auto it = rep_->pendingMemos_.find(index); it != rep_->pendingMemos_.end())
            return rep_->codePage_->toUtf8(it->second);
    return textOf(index, rep_->record_.data(), rep_->recno_);
}

// Text of one field of any record buffer. Memo text is converted from the table's code page, while
// other memo-like fields are returned as stored bytes.
std::string Table::textOf(int index, const unsigned char* r, uint32_t recno) const {
    const FieldDef& f = rep_->header_.fields.at(index);
    if (f.isMemoLike())
        return f.type == FieldType::Memo ? rep_->codePage_->toUtf8(readMemo(f, r, recno)) : readMemo(f, r, recno);
    switch (f.type) {
        case FieldType::Character: return rep_->codePage_->toUtf8(field_codec::text(f, r));
        case FieldType::Date: return field_codec::date(f, r).display();
        case FieldType::DateTime: {
            const Date d = field_codec::date(f, r);
            if (d.isEmpty()) return {};
            const uint32_t ms = field_codec::milliseconds(f, r);
            char buf[32];
            // The milliseconds count from midnight: 45296000 gives 45296000 / 3600000 = 12 hours,
            // 754 % 60 = 34 minutes and 45296 % 60 = 56 seconds, shown as " 12:34:56".
            std::snprintf(buf, sizeof buf, " %02u:%02u:%02u", ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60);
            return d.display() + buf;
        }
        case FieldType::Logical:
            return field_codec::isBlank(f, r) ? std::string() : field_codec::logical(f, r) ? "T" : "F";
        case FieldType::Numeric:
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency: return field_codec::formatNumber(f, r);
        default: return rep_->codePage_->toUtf8(field_codec::text(f, r));
    }
}

double Table::getNumber(int index) const {
    return field_codec::number(rep_->header_.fields.at(index), rep_->record_.data());
}

long long Table::getInt(std::string_view name) const {
    const double v = getNumber(requireField(name));
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<long long>(std::llround(v));
}

Date Table::getDate(int index) const { return field_codec::date(rep_->header_.fields.at(index), rep_->record_.data()); }

bool Table::getBool(std::string_view name) const {
    return field_codec::logical(rep_->header_.fields[requireField(name)], rep_->record_.data());
}

bool Table::isBlank(int index) const {
    const FieldDef& f = rep_->header_.fields.at(index);
    // A pending memo counts as blank exactly when its new text is empty.
    if (f.isMemoLike())
        if (auto it = rep_->pendingMemos_.find(index); it != rep_->pendingMemos_.end()) return it->second.empty();
    return field_codec::isBlank(f, rep_->record_.data());
}

std::string_view Table::rawField(int index) const {
    return field_codec::bytes(rep_->header_.fields.at(index), rep_->record_.data());
}

// ---------------------------------------------------------------- field setters

const FieldDef& Table::requireWritable(int index) {
    // Setters are allowed only after edit() or append(); an out-of-range index throws from at().
    requireOpen();
    if (rep_->state_ == State::Browse)
        throw Error(ErrorKind::InvalidState, rep_->name_ + " is not being edited: call edit or append first");
    return rep_->header_.fields.at(index);
}

// Parses display text into the field's stored form. Character errors are rethrown with the table
// name added; memo texts only go to the pending list until post().
void Table::setText(int index, std::string_view utf8) {
    const FieldDef& f = requireWritable(index);
    unsigned char* r = rep_->record_.data();
    auto invalid = [&](const char* what) {
        throw Error(ErrorKind::InvalidArgument,
                    "\"" + std::string(utf8) + "\" is not " + what + " (field " + f.name + " of " + rep_->name_ + ")");
    };
    switch (f.type) {
        case FieldType::Character: try { field_codec::setText(f, r, rep_->codePage_->fromUtf8(utf8));
            } catch (const Error& e) {
                throw Error(e.kind(), std::string(e.what()) + " (" + rep_->name_ + ")");
            }
            return;
        case FieldType::Memo: rep_->pendingMemos_[index] = rep_->codePage_->fromUtf8(utf8); return;
        case FieldType::General:
        case FieldType::Picture:
        case FieldType::Blob: rep_->pendingMemos_[index] = std::string(utf8); return;
        case FieldType::Date:
        case FieldType::DateTime: {
            // The display form is tried first, then the stored yyyymmdd form.
            const auto d = Date::fromDisplay(utf8);
            if (!d) {
                // Also take the stored form yyyymmdd.
                const auto s = Date::fromDtos(trimmedCopy(utf8));
                if (!s) invalid("a date");
                return field_codec::setDate(f, r, *s);
            }
            return field_codec::setDate(f, r, *d);
        }
        case FieldType::Logical: {
            const std::string t = trimmedCopy(utf8);
            if (t.empty()) return field_codec::setBlank(f, r);
            // One character is taken as it stands; the listed words map to T or F; anything else
            // becomes '?', which neither set below contains, so "no" is rejected while "N" gives
            // false.
            const char c = t.size() == 1                                  ? t[0]
                           : (t == "True" || t == "true" || t == ".T.")   ? 'T'
                           : (t == "False" || t == "false" || t == ".F.") ? 'F'
                                                                          : '?';
            if (std::strchr("TtYy", c)) return field_codec::setLogical(f, r, true);
            if (std::strchr("FfNn", c)) return field_codec::setLogical(f, r, false);
            invalid("a logical value");
        }
            [[fallthrough]];
        default: {
            const std::string t = trimmedCopy(utf8);
            if (t.empty()) return field_codec::setBlank(f, r);
            double v = 0;
            // from_chars does not accept a leading plus sign, so it is skipped; the whole trimmed
            // text must parse, so "+1.5" gives 1.5 while "1.5x" is rejected.
            const char* b = t.data() + (t[0] == '+' ? 1 : 0);
            const auto res = std::from_chars(b, t.data() + t.size(), v);
            if (res.ec != std::errc() || res.ptr != t.data() + t.size()) invalid("a number");
            field_codec::setNumber(f, r, v);
        }
    }
}

// The integer is stored through a double, so values beyond 2^53 may not keep every digit.
void Table::setInt(std::string_view name, long long value) {
    field_codec::setNumber(requireWritable(requireField(name)), rep_->record_.data(), static_cast<double>(value));
}

void Table::setNumber(std::string_view name, double value) {
    field_codec::setNumber(requireWritable(requireField(name)), rep_->record_.data(), value);
}

void Table::setDate(std::string_view name, Date value) {
    field_codec::setDate(requireWritable(requireField(name)), rep_->record_.data(), value);
}

void Table::setBool(std::string_view name, bool value) {
    field_codec::setLogical(requireWritable(requireField(name)), rep_->record_.data(), value);
}

}  // namespace vv::db
