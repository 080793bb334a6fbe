#include "db/held_locks.h"

#include <algorithm>
#include <iterator>

namespace vv::db {
namespace {

// "To the end and beyond": far past any offset the engine locks, and still
// a length every system takes.
constexpr uint64_t kEnd = uint64_t{1} << 62;

uint64_t endOf(uint64_t offset, uint64_t length) {
    if (length == 0 || offset >= kEnd || length > kEnd - offset) return kEnd;
    return offset + length;
}

}  // namespace

void HeldLocks::add(uint64_t begin, uint64_t end, LockType type, bool wait) {
    if (begin < end && system_.acquire(begin, end - begin, type, wait)) held_[begin] = Piece{end, type};
}

std::map<uint64_t, HeldLocks::Piece> HeldLocks::cut(uint64_t begin, uint64_t end) {
    std::map<uint64_t, Piece> inside;
    auto it = held_.lower_bound(begin);
    if (it != held_.begin() && std::prev(it)->second.end > begin) --it;
    while (it != held_.end() && it->first < end) {
        const uint64_t start = it->first;
        const Piece piece = it->second;
        it = held_.erase(it);
        system_.release(start, piece.end - start);
        // What lay outside was ours a moment ago: taken back at once. (Only
        // a split range gives anyone the chance to get in between; the
        // engine locks and releases whole ranges.)
        add(start, std::min(piece.end, begin), piece.type, false);
        add(std::max(start, end), piece.end, piece.type, false);
        inside[std::max(start, begin)] = Piece{std::min(piece.end, end), piece.type};
        it = held_.upper_bound(start);  // the left part, taken back, starts at `start`
    }
    return inside;
}

bool HeldLocks::take(uint64_t offset, uint64_t length, LockType type, bool wait) {
    const uint64_t end = endOf(offset, length);
    // Already held whole with this type: nothing to do.
    uint64_t covered = offset;
    for (auto it = held_.upper_bound(offset); covered < end;) {
        if (it == held_.begin()) break;
        const auto& [start, piece] = *std::prev(it);
        if (start > covered || piece.end <= covered || piece.type != type) break;
        covered = piece.end;
        it = held_.upper_bound(covered);
    }
    if (covered >= end) return true;

    // The system would stack a new lock on our own ones or refuse it for
    // them: ours in the range go first, and come back if the new one is refused.
    const auto before = cut(offset, end);
    if (system_.acquire(offset, end - offset, type, wait)) {
        held_[offset] = Piece{end, type};
        return true;
    }
    for (const auto& [start, piece] : before) add(start, piece.end, piece.type, false);
    return false;
}

void HeldLocks::drop(uint64_t offset, uint64_t length) { cut(offset, endOf(offset, length)); }

void HeldLocks::dropAll() {
    for (const auto& [start, piece] : held_) system_.release(start, piece.end - start);
    held_.clear();
}

}  // namespace vv::db
