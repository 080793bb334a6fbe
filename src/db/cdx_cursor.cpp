/*
 * Moves a cursor through one CdxTag in the tag's order. Ascending tags map first/next straight
 * onto the tree's physical order, and descending tags swap them. Every move ends in settle(),
 * which records whether the cursor is on an entry and the tag's generation at that moment. A later
 * step that sees a different generation first finds the remembered key and record number again
 * with lowerBound, then steps from there.
 */
#include "db/cdx_cursor.h"

#include <string>

namespace vv::db {

// Called after every positioning; a generation_ older than the tag's is what makes physicalNext
// and physicalPrior look the entry up again before stepping.
bool CdxCursor::settle(bool positioned) {
    valid_ = positioned;
    generation_ = tag_->generation();
    return positioned;
}

bool CdxCursor::first() { return settle(tag_->descending() ? tag_->last(pos_) : tag_->first(pos_)); }

bool CdxCursor::last() { return settle(tag_->descending() ? tag_->first(pos_) : tag_->last(pos_)); }

bool CdxCursor::next() { return tag_->descending() ? physicalPrior() : physicalNext(); }

bool CdxCursor::prior() { return tag_->descending() ? physicalNext() : physicalPrior(); }

bool CdxCursor::physicalNext() {
    if (!valid_) return false;
    // After a change, lowerBound lands on the remembered entry if it still exists, or on the first
    // entry after it.
    if (generation_ != tag_->generation()) {
        const std::string key(this->key());
        const uint32_t recno = this->recno();
        if (!tag_->lowerBound(CdxTag::Match::Entry, key, recno, pos_)) return settle(false);
        // Our entry vanished: the one that took its place is already the next.
        if (this->key() != key || this->recno() != recno) return settle(true);
    }
    return settle(tag_->next(pos_));
}

bool CdxCursor::physicalPrior() {
    if (!valid_) return false;
    if (generation_ != tag_->generation()) {
        const std::string key(this->key());
        const uint32_t recno = this->recno();
        // Nothing at or after the old entry means the last entry is the one before it, so no step
        // back follows; otherwise prior() from the landing entry gives the entry before the old
        // one either way.
        if (!tag_->lowerBound(CdxTag::Match::Entry, key, recno, pos_)) return settle(tag_->last(pos_));
    }
    return settle(tag_->prior(pos_));
}

CdxSeekResult CdxCursor::seek(std::string_view key) {
    // Sought bytes beyond the key length are cut off, so seeking "SMITHSON" in a 5-byte tag
    // compares only "SMITH".
    const std::string_view prefix = key.substr(0, tag_->keyLength());
    bool positioned;
    if (!tag_->descending()) {
        positioned = tag_->lowerBound(CdxTag::Match::PrefixAtLeast, prefix, 0, pos_);
    } else {
        // The last key <= prefix: step back from the first key above it.
        positioned =
            tag_->lowerBound(CdxTag::Match::PrefixAbove, prefix, 0, pos_) ? tag_->prior(pos_) : tag_->last(pos_);
    }
    if (!settle(positioned)) return CdxSeekResult::End;
    // Found only when the landing key begins with the whole prefix: seeking "AB" and landing on
    // "ABX" is Found, landing on "AC" is After.
    return this->key().substr(0, prefix.size()) == prefix ? CdxSeekResult::Found : CdxSeekResult::After;
}

bool CdxCursor::find(std::string_view key, uint32_t recno) {
    // lowerBound gives the first entry at or after (key, recno); the cursor counts as positioned
    // only when both key and record number match exactly.
    if (!tag_->lowerBound(CdxTag::Match::Entry, key, recno, pos_)) return settle(false);
    return settle(this->key() == key && this->recno() == recno);
}

CdxSeekResult CdxCursor::findOrNext(std::string_view key, uint32_t recno) {
    const bool at = tag_->lowerBound(CdxTag::Match::Entry, key, recno, pos_);
    if (at && this->key() == key && this->recno() == recno) {
        settle(true);
        return CdxSeekResult::Found;
    }
    // A descending tag reads the tree backwards: what follows is the entry before.
    const bool placed = !tag_->descending() ? at : at ? tag_->prior(pos_) : tag_->last(pos_);
    return settle(placed) ? CdxSeekResult::After : CdxSeekResult::End;
}

}  // namespace vv::db
