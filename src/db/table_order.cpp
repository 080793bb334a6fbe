// The ordering half of Table: the structural compound index, moving in a
// tag's order, seek, locate, master/detail, and keeping every tag up to date
// when records are posted.
//
// Between processes the index is guarded by one lock byte (lock_layout::
// kIndexUpdate): writers hold it exclusive while they change the file,
// readers hold it shared for each move, and whoever takes it first checks
// the file's change counter and drops cached pages when another process
// wrote. A seek or a step needs no lock while that counter has not moved
// and its pages are in memory (IndexLock::shared). An exclusive user has
// the file to itself and takes no lock.
#include <algorithm>

#include "db/byte_order.h"
#include "db/error.h"
#include "db/file_name.h"
#include "db/lock_layout.h"
#include "db/table.h"
#include "db/table_rep.h"
#include "db/table_index_lock.h"

namespace vv::db {

namespace {

std::string joined(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- opening the index

void Table::openIndex() {
    rep_->index_.reset();
    rep_->indexProblem_.clear();
    rep_->orderCdx_ = nullptr;
    rep_->cursor_.reset();
    const auto path = rep_->fs_->findIgnoringCase(rep_->folder_, replaceExtension(rep_->name_, ".CDX"));
    if (!path) return;
    if (rep_->header_.encrypted && !rep_->cipher_) return;  // opened once the password is given
    // A writer in another process may be half-way through a change: wait
    // for it; one that died half-way left the mark, and the index is
    // repaired before anyone uses it.
    const bool lock = !rep_->options_.exclusive;
    if (lock) rep_->dbf_->lock(lock_layout::kIndexUpdate, 1, LockType::Shared);
    try {
        rep_->index_ =
            TableIndex::open(rep_->fs_->open(*path, rep_->options_.readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite),
                             rep_->header_.fields, *rep_->codePage_, rep_->cipher_ ? &*rep_->cipher_ : nullptr);
    } catch (const Error& e) {
        rep_->indexProblem_ =
            "The index file " + fileNameOf(*path) + " of " + rep_->name_ + " is damaged (" + e.what() + ")";
    }
    if (lock) rep_->dbf_->unlock(lock_layout::kIndexUpdate, 1);
    if (!rep_->index_) return;
    try {
        if (rep_->index_->openedHalfWritten()) {
            if (lock)
                IndexLock repair(*this, LockType::Exclusive);  // repairs it unless someone just did
            else
                recoverIndex();
        }
    } catch (const Error& e) {
        rep_->index_.reset();
        rep_->indexProblem_ = e.kind() == ErrorKind::CorruptFile
                                  ? std::string(e.what())
                                  : "The index of " + rep_->name_ + " could not be repaired (" + e.what() + ")";
        return;
    }
    if (rep_->options_.exclusive && !rep_->options_.readOnly) rep_->index_->setWriteBehind(true);
}

void Table::closeIndex() {
    rep_->cursor_.reset();
    rep_->orderCdx_ = nullptr;
    rep_->index_.reset();
}

TableIndex& Table::requireIndex() {
    requireOpen();
    if (rep_->index_) return *rep_->index_;
    requireCipher();
    if (!rep_->indexProblem_.empty()) throw Error(ErrorKind::IndexDamaged, rep_->indexProblem_);
    throw Error(ErrorKind::IndexDamaged, "The index file " + upperAscii(replaceExtension(rep_->name_, ".CDX")) +
                                             " of " + rep_->name_ + " is missing");
}

IndexTag& Table::orderTag() {
    for (TableIndex::Tag& tag : rep_->index_->tags())
        if (tag.cdx == rep_->orderCdx_) return tag;
    throw Error(ErrorKind::IndexDamaged, rep_->name_ + ": the tag " + rep_->indexName_ + " is gone from the index");
}

void Table::restoreOrder() {
    rep_->orderCdx_ = nullptr;
    rep_->cursor_.reset();
    rep_->entryRecno_ = 0;
    if (rep_->indexName_.empty() || !rep_->index_) return;
    if (TableIndex::Tag* tag = rep_->index_->find(rep_->indexName_)) {
        rep_->orderCdx_ = tag->cdx;
        rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);
    }
}

RecordScan Table::physicalScan() {
    return [this](const std::function<void(uint32_t, const unsigned char*)>& visit) {
        reloadRecordCount();
        for (uint32_t r = 1; r <= rep_->count_; ++r) visit(r, windowRecord(r, true));
    };
}

void Table::setStructuralFlag(bool on) {
    const unsigned char flags = on ? (rep_->header_.tableFlags | dbf::kFlagStructuralIndex)
                                   : (rep_->header_.tableFlags & ~dbf::kFlagStructuralIndex);
    if (flags == rep_->header_.tableFlags) return;
    rep_->dbf_->writeAt(dbf::kOffsetTableFlags, &flags, 1);
    rep_->header_.tableFlags = flags;
    rep_->dirty_ = true;
}

// ---------------------------------------------------------------- tags

std::vector<Table::TagInfo> Table::tags() {
    requireOpen();
    if (!rep_->index_) {
        if (!rep_->indexProblem_.empty()) throw Error(ErrorKind::IndexDamaged, rep_->indexProblem_);
        return {};
    }
    IndexLock lock(*this, LockType::Shared);
    std::vector<TagInfo> out;
    for (const TableIndex::Tag& tag : rep_->index_->tags())
        out.push_back({tag.cdx->name(), tag.cdx->keyExpression(), joined(tag.fields, ';'), tag.cdx->descending()});
    return out;
}

void Table::setIndexName(std::string_view tag) {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    if (tag.empty()) {
        rep_->indexName_.clear();
        rep_->orderCdx_ = nullptr;
        rep_->cursor_.reset();
        rep_->range_.reset();
        first();
        return;
    }
    TableIndex& index = requireIndex();
    {
        IndexLock lock(*this, LockType::Shared);
        if (!index.find(tag))
            throw Error(ErrorKind::IndexDamaged, "The index file of " + rep_->name_ + " has no tag " + upperAscii(tag));
    }
    rep_->indexName_ = upperAscii(tag);
    restoreOrder();
    if (rep_->master_)
        followMaster();
    else
        first();
}

void Table::setIndexFieldNames(std::string_view fields) {
    requireOpen();
    const std::string wanted = withoutBlanks(fields);
    if (wanted.empty()) return setIndexName({});
    // Ordering by fields means ascending: a tag on exactly those fields, else
    // one whose key starts with them (as other engines choose); a
    // descending tag only when no ascending one fits.
    const auto all = tags();
    for (const bool descendingToo : {false, true})
        for (const bool prefix : {false, true})
            for (const TagInfo& tag : all) {
                const std::string list = withoutBlanks(tag.fieldList);
                if ((tag.descending && !descendingToo) || !(prefix ? list.starts_with(wanted + ";") : list == wanted))
                    continue;
                return setIndexName(tag.name);
            }
    throw Error(ErrorKind::IndexDamaged, rep_->name_ + " has no index tag on the fields " + std::string(fields));
}

void Table::addTag(std::string_view name, std::string_view expression, bool descending) {
    requireExclusive("Adding an index tag");
    if (rep_->state_ != State::Browse) post();
    requireCipher();
    if (!rep_->indexProblem_.empty()) throw Error(ErrorKind::IndexDamaged, rep_->indexProblem_);
    const IndexTagDefinition definition{std::string(name), std::string(expression), descending, {}};
    if (rep_->index_) {
        rep_->index_->addTag(definition, physicalScan(), this);
        rep_->index_->sync();
        restoreOrder();
        return;
    }
    rebuildIndex({definition});
}

void Table::rebuildIndex(const std::vector<IndexTagDefinition>& definitions) {
    requireExclusive("Rebuilding the index");
    if (rep_->state_ != State::Browse) post();
    requireCipher();
    closeIndex();
    rep_->indexProblem_.clear();
    if (const auto old = rep_->fs_->findIgnoringCase(rep_->folder_, replaceExtension(rep_->name_, ".CDX")))
        rep_->fs_->remove(*old);
    if (!definitions.empty()) {
        // Built beside the table and renamed into place when whole: a rebuild
        // that stops half-way leaves no index (which says so) rather than a
        // torn one.
        const std::string path = joinPath(rep_->folder_, replaceExtension(rep_->name_, ".CDX"));
        const std::string staged = path + ".vvbuild";
        try {
            TableIndex::build(rep_->fs_->open(staged, OpenMode::CreateTruncate), rep_->header_.fields, *rep_->codePage_,
                              rep_->cipher_ ? &*rep_->cipher_ : nullptr, definitions, physicalScan(), this)
                ->sync();
            rep_->fs_->rename(staged, path);
            rep_->index_ = TableIndex::open(rep_->fs_->open(path, OpenMode::ReadWrite), rep_->header_.fields,
                                            *rep_->codePage_, rep_->cipher_ ? &*rep_->cipher_ : nullptr);
            if (!rep_->options_.readOnly) rep_->index_->setWriteBehind(true);  // the rebuild is exclusive
        } catch (...) {
            rep_->index_.reset();
            if (rep_->fs_->exists(staged)) rep_->fs_->remove(staged);
            throw;
        }
    }
    setStructuralFlag(!definitions.empty());
    flush();
    restoreOrder();
    if (!rep_->orderCdx_) rep_->indexName_.clear();
    first();
}

void Table::rebuildSameIndex(const std::vector<IndexTagDefinition>& definitions) {
    if (definitions.empty()) return;
    const std::string order = rep_->indexName_;
    rebuildIndex(definitions);
    rep_->indexName_ = order;
    restoreOrder();
    if (!rep_->orderCdx_) rep_->indexName_.clear();
}

// ---------------------------------------------------------------- moving in a tag's order

bool Table::inRange(std::string_view key) const {
    return !rep_->range_ || key.substr(0, rep_->range_->size()) == *rep_->range_;
}

const unsigned char* Table::orderedRecord(uint32_t recno) {
    if (recno > rep_->count_) {
        // Someone appended since we read the count; an entry beyond the
        // records (a damaged index) is skipped.
        reloadRecordCount();
        if (recno > rep_->count_ || recno == 0) return nullptr;
    }
    if (rep_->windowCount_ && recno >= rep_->windowStart_ && recno < rep_->windowStart_ + rep_->windowCount_)
        return rep_->window_.data() + std::size_t{recno - rep_->windowStart_} * rep_->header_.recordLength;
    loadRecord(recno, rep_->scratch_);
    return rep_->scratch_.data();
}

uint32_t Table::orderedVisible(bool forward, bool advance, const unsigned char** record) {
    bool ok = rep_->cursor_->valid();
    if (ok && advance) ok = forward ? rep_->cursor_->next() : rep_->cursor_->prior();
    for (; ok; ok = forward ? rep_->cursor_->next() : rep_->cursor_->prior()) {
        if (!inRange(rep_->cursor_->key())) return 0;
        const uint32_t r = rep_->cursor_->recno();
        const unsigned char* rec = orderedRecord(r);
        if (rec && visible(r, rec)) {
            if (record) *record = rec;
            return r;
        }
    }
    return 0;
}

void Table::noteEntry() {
    rep_->entryKey_.assign(rep_->cursor_->key());
    rep_->entryRecno_ = rep_->cursor_->recno();
}

Table::CursorPlace Table::positionCursor() {
    if (rep_->cursor_->valid() && rep_->cursor_->recno() == rep_->recno_) return CursorPlace::OnCurrent;
    if (rep_->recno_ != 0 && rep_->entryRecno_ == rep_->recno_) {
        // Go on from the entry we came by, not from the record's key now:
        // another user may have changed the record, and a stale entry must
        // not send the walk back to where it has been.
        switch (rep_->cursor_->findOrNext(rep_->entryKey_, rep_->entryRecno_)) {
            case CdxSeekResult::Found: return CursorPlace::OnCurrent;
            case CdxSeekResult::After: return CursorPlace::Beyond;
            case CdxSeekResult::End: return CursorPlace::Nowhere;
        }
    }
    if (!orderTag().key.valid()) throw Error(ErrorKind::InvalidState, rep_->index_->path() + ": " + orderTag().problem);
    if (!rep_->index_->keyOf(orderTag(), RecordView{rep_->record_.data(), rep_->recno_, this}, rep_->keyBuffer_)) {
        // The current record is left out by the tag's condition: start over.
        return rep_->cursor_->first() ? CursorPlace::Beyond : CursorPlace::Nowhere;
    }
    if (rep_->cursor_->find(rep_->keyBuffer_, rep_->recno_)) return CursorPlace::OnCurrent;
    // The record's entry is missing (a stale index): continue from where it would be.
    return rep_->cursor_->seek(rep_->keyBuffer_) == CdxSeekResult::End ? CursorPlace::Nowhere : CursorPlace::Beyond;
}

void Table::orderedFirst() {
    IndexLock lock(*this, LockType::Shared);
    reloadRecordCount();
    const bool found =
        rep_->range_ ? rep_->cursor_->seek(*rep_->range_) == CdxSeekResult::Found : rep_->cursor_->first();
    const unsigned char* rec = nullptr;
    const uint32_t r = found ? orderedVisible(true, false, &rec) : 0;
    if (r == 0) return leaveEmpty();
    setCurrent(r, rec);
    noteEntry();
    rep_->bof_ = true;
    rep_->eof_ = false;
}

void Table::orderedLast() {
    IndexLock lock(*this, LockType::Shared);
    reloadRecordCount();
    bool found;
    if (!rep_->range_) {
        found = rep_->cursor_->last();
    } else {
        // Walk to the end of the range, then look back from there.
        found = rep_->cursor_->seek(*rep_->range_) == CdxSeekResult::Found;
        if (found) {
            std::string key;
            uint32_t recno;
            do {
                key = rep_->cursor_->key();
                recno = rep_->cursor_->recno();
            } while (rep_->cursor_->next() && inRange(rep_->cursor_->key()));
            found = rep_->cursor_->find(key, recno);
        }
    }
    const unsigned char* rec = nullptr;
    const uint32_t r = found ? orderedVisible(false, false, &rec) : 0;
    if (r == 0) return leaveEmpty();
    setCurrent(r, rec);
    noteEntry();
    rep_->eof_ = true;
    rep_->bof_ = false;
}

void Table::orderedStep(bool forward) {
    const unsigned char* rec = nullptr;
    // A step cut short starts over with a fresh cursor, placed again from
    // the current record.
    const uint32_t r = IndexLock::shared(
        *this,
        [&]() -> uint32_t {
            switch (positionCursor()) {
                case CursorPlace::OnCurrent: return orderedVisible(forward, true, &rec);
                case CursorPlace::Beyond: return orderedVisible(forward, !forward, &rec);
                case CursorPlace::Nowhere:
                    return !forward && rep_->cursor_->last() ? orderedVisible(false, false, &rec) : 0;
            }
            return 0;
        },
        [&] { rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_); });
    if (forward)
        rep_->bof_ = false;
    else
        rep_->eof_ = false;
    if (r == 0) {
        (forward ? rep_->eof_ : rep_->bof_) = true;
        return;
    }
    setCurrent(r, rec);
    noteEntry();
}

uint32_t Table::orderedNeighbour() {
    IndexLock lock(*this, LockType::Shared);
    const CursorPlace place = positionCursor();
    if (place == CursorPlace::Nowhere) return rep_->cursor_->last() ? orderedVisible(false, false) : 0;
    const std::string key(rep_->cursor_->key());
    const uint32_t at = rep_->cursor_->recno();
    if (const uint32_t r = orderedVisible(true, place == CursorPlace::OnCurrent)) return r;
    return rep_->cursor_->find(key, at) ? orderedVisible(false, true) : 0;
}

bool Table::ordersBeyondRecords() const {
    // A range or a tag condition makes the order see fewer records than the file holds.
    if (rep_->range_) return true;
    for (const TableIndex::Tag& tag : rep_->index_->tags())
        if (tag.cdx == rep_->orderCdx_) return !tag.cdx->forExpression().empty();
    return false;
}

uint32_t Table::orderedCount() {
    IndexLock lock(*this, LockType::Shared);
    reloadRecordCount();
    uint32_t n = 0;
    const bool found =
        rep_->range_ ? rep_->cursor_->seek(*rep_->range_) == CdxSeekResult::Found : rep_->cursor_->first();
    for (bool ok = found; ok; ok = rep_->cursor_->next()) {
        if (!inRange(rep_->cursor_->key())) break;
        const unsigned char* rec = orderedRecord(rep_->cursor_->recno());
        if (rec && visible(rep_->cursor_->recno(), rec)) ++n;
    }
    rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);  // it left the current record
    return n;
}

bool Table::orderedEmpty() {
    IndexLock lock(*this, LockType::Shared);
    reloadRecordCount();
    CdxCursor saved = *rep_->cursor_;
    const bool found =
        rep_->range_ ? rep_->cursor_->seek(*rep_->range_) == CdxSeekResult::Found : rep_->cursor_->first();
    const bool empty = !found || orderedVisible(true, false) == 0;
    *rep_->cursor_ = saved;
    return empty;
}

// ---------------------------------------------------------------- whole lists

bool Table::scanShown(const std::function<bool(uint32_t, const unsigned char*)>& visit) {
    requireOpen();
    reloadRecordCount();
    invalidateWindow();  // read what other users posted meanwhile
    for (uint32_t r = 1; r <= rep_->count_; ++r) {
        const unsigned char* rec = windowRecord(r, true);
        if (visible(r, rec) && !visit(r, rec)) return false;
    }
    return true;
}

std::vector<uint32_t> Table::orderedRecnos() {
    requireOpen();
    std::vector<uint32_t> recnos;
    if (!rep_->orderCdx_) return recnos;
    // One pass under the shared lock, as a count does: the keys alone, no records.
    IndexLock lock(*this, LockType::Shared);
    const uint32_t records = reloadRecordCount();
    const bool found =
        rep_->range_ ? rep_->cursor_->seek(*rep_->range_) == CdxSeekResult::Found : rep_->cursor_->first();
    for (bool ok = found; ok; ok = rep_->cursor_->next()) {
        if (!inRange(rep_->cursor_->key())) break;
        const uint32_t r = rep_->cursor_->recno();
        if (r >= 1 && r <= records) recnos.push_back(r);  // an entry beyond the records: a damaged index
    }
    rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);  // it left the current record
    return recnos;
}

// ---------------------------------------------------------------- seek and locate

bool Table::seek(std::string_view valueUtf8) { return seek(std::vector<std::string>{std::string(valueUtf8)}); }

bool Table::seek(const std::vector<std::string>& valuesUtf8) {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    if (!rep_->orderCdx_)
        throw Error(ErrorKind::InvalidState, rep_->name_ + ": seek needs an index order (none is set)");
    const std::optional<std::string> key = rep_->index_->soughtKey(orderTag(), valuesUtf8);
    if (!key) return false;
    return IndexLock::shared(*this, [&] {
        CdxCursor probe(*rep_->orderCdx_);
        for (bool ok = probe.seek(*key) == CdxSeekResult::Found; ok; ok = probe.next()) {
            if (probe.key().substr(0, key->size()) != *key) break;
            const uint32_t r = probe.recno();
            const unsigned char* rec = orderedRecord(r);
            if (!rec || !inRange(probe.key()) || !visible(r, rec)) continue;
            // Nothing changes before the record is found: the search can start over.
            *rep_->cursor_ = probe;
            setCurrent(r, rec);
            noteEntry();
            rep_->eof_ = rep_->bof_ = false;
            return true;
        }
        return false;
    });
}

bool Table::setKeyRange(const std::vector<std::string>& valuesUtf8) {
    requireOpen();
    if (rep_->state_ != State::Browse) post();
    if (!rep_->orderCdx_)
        throw Error(ErrorKind::InvalidState, rep_->name_ + ": a key range needs an index order (none is set)");
    rep_->master_ = nullptr;
    // A key no record can have: the range is empty.
    rep_->range_ =
        rep_->index_->soughtKey(orderTag(), valuesUtf8).value_or(std::string(rep_->orderCdx_->keyLength() + 1, '\xff'));
    rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);
    first();
    return rep_->recno_ != 0;
}

void Table::clearKeyRange() {
    requireOpen();
    rep_->master_ = nullptr;
    rep_->range_.reset();
    first();
}

bool Table::locate(std::string_view fieldName, std::string_view prefixUtf8) {
    requireOpen();
    const int field = requireField(fieldName);
    if (rep_->state_ != State::Browse) post();
    std::string wanted = rep_->codePage_->fromUtf8(prefixUtf8);
    for (auto& c : wanted) c = static_cast<char>(rep_->codePage_->upper(static_cast<unsigned char>(c)));
    auto matches = [&] {
        const std::string_view value = rawField(field);
        if (value.size() < wanted.size()) return false;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (rep_->codePage_->upper(static_cast<unsigned char>(value[i])) != static_cast<unsigned char>(wanted[i]))
                return false;
        return true;
    };
    const uint32_t was = rep_->recno_;
    // On a tag keyed by the upper-cased field the tag finds it directly.
    if (rep_->orderCdx_ && !rep_->range_ &&
        withoutBlanks(rep_->orderCdx_->keyExpression()) ==
            "UPPER(" + upperAscii(rep_->header_.fields[field].name) + ")" &&
        !rep_->orderCdx_->descending()) {
        IndexLock lock(*this, LockType::Shared);
        CdxCursor probe(*rep_->orderCdx_);
        for (bool ok = probe.seek(wanted) == CdxSeekResult::Found; ok; ok = probe.next()) {
            if (probe.key().substr(0, wanted.size()) != wanted) break;
            const uint32_t r = probe.recno();
            const unsigned char* rec = orderedRecord(r);
            if (!rec || !visible(r, rec)) continue;
            *rep_->cursor_ = probe;
            setCurrent(r);
            noteEntry();
            rep_->eof_ = rep_->bof_ = false;
            return true;
        }
        return false;
    }
    for (first(); !rep_->eof_ && rep_->recno_ != 0; next())
        if (matches()) return true;
    if (was != 0) go(was);
    return false;
}

// ---------------------------------------------------------------- master/detail

void Table::setMasterLink(Table* master, std::string_view masterField) {
    requireOpen();
    if (!master) {
        rep_->master_ = nullptr;
        rep_->masterField_ = -1;
        rep_->range_.reset();
        first();
        return;
    }
    if (!rep_->orderCdx_)
        throw Error(ErrorKind::InvalidState, rep_->name_ + ": a master link needs an index order (none is set)");
    rep_->masterField_ = master->requireField(masterField);
    rep_->master_ = master;
    followMaster();
}

void Table::followMaster() {
    requireOpen();
    if (!rep_->master_) return;
    if (rep_->state_ != State::Browse) post();
    rep_->range_ = std::string(rep_->master_->rawField(rep_->masterField_));
    if (rep_->orderCdx_ && rep_->range_->size() > rep_->orderCdx_->keyLength())
        rep_->range_->resize(rep_->orderCdx_->keyLength());
    if (rep_->orderCdx_) rep_->cursor_ = std::make_unique<CdxCursor>(*rep_->orderCdx_);
    first();
}

// ---------------------------------------------------------------- keeping the index up to date

void Table::checkIndexBeforePost() {
    if (!rep_->indexProblem_.empty()) throw Error(ErrorKind::IndexDamaged, rep_->indexProblem_);
    if (rep_->index_) rep_->index_->requireMaintainable();
}

void Table::recoverIndex() {
    if (rep_->options_.readOnly)
        throw Error(ErrorKind::IndexDamaged,
                    "The index of " + rep_->name_ + " was left half written by a program that stopped");
    invalidateWindow();
    const std::string scratch = rep_->index_->path() + ".vvfix";
    rep_->index_->rebuildInPlace(rep_->fs_->open(scratch, OpenMode::CreateTruncate), physicalScan(), this);
    rep_->fs_->remove(scratch);
    restoreOrder();
    rep_->entryRecno_ = 0;
}

std::vector<std::string> Table::verifyIndex() {
    TableIndex& index = requireIndex();
    IndexLock lock(*this, LockType::Shared);
    return index.verify(physicalScan(), this);
}

}  // namespace vv::db
