/*
 * Reads, searches and checks one tag's tree. load() parses the tag header that writeHeader() lays
 * out, and every lookup starts at root_: leafFor() steers through interior pages using their raw
 * bytes, lowerBound() and edge() then decode the leaf that a Position keeps, and
 * next()/prior()/moveRight()/moveLeft() follow the leaves' sibling links. Nodes come shared from
 * the pager's cache and are never changed here. Each walk is bounded by kMaxDepth or stepLimit(),
 * so a damaged file raises CorruptFile instead of looping.
 */
#include "db/cdx_tag.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "db/byte_order.h"
#include "db/cdx_pager.h"
#include "db/error.h"

namespace vv::db {

using namespace cdx;

namespace {

// Text of the expression pool from `start`, up to its NUL, `length` or the pool's end.
std::string poolText(const unsigned char* header, std::size_t start, std::size_t length) {
    // A start past the pool gives an empty text, and the length is clamped so the read never
    // leaves the header; strnlen also stops at the first NUL.
    if (start >= kHeaderSize - kHeaderPool) return {};
    length = std::min(length, kHeaderSize - kHeaderPool - start);
    const char* text = reinterpret_cast<const char*>(header + kHeaderPool + start);
    return std::string(text, strnlen(text, length));
}

// Orders entries by key bytes first, then by record number: ("AB", 5) against ("AB", 7) gives -1,
// and an equal pair gives 0.
int compareEntry(std::string_view key, uint32_t recno, std::string_view otherKey, uint32_t otherRecno) {
    if (int c = key.compare(otherKey)) return c;
    return recno < otherRecno ? -1 : recno > otherRecno ? 1 : 0;
}

}  // namespace

// The header is read at once, so a tag with a bad header throws CorruptFile from its constructor.
CdxTag::CdxTag(CdxPager& pager, uint32_t headerOffset) : pager_(pager), headerOffset_(headerOffset) { load(); }

void CdxTag::load() {
    unsigned char header[kHeaderSize];
    pager_.readHeader(headerOffset_, header);
    const std::size_t keyLength = readLe16(header + kHeaderKeyLength);
    options_ = header[kHeaderOptions];
    // Only compact-format tags are read; any other layout is reported rather than guessed at.
    if (!(options_ & kOptionCompact)) pager_.corrupt(headerOffset_, "a tag that is not a compact index");
    if (keyLength == 0 || keyLength > kMaxKeyLength)
        pager_.corrupt(headerOffset_, "a tag with key length " + std::to_string(keyLength));
    // Engines that write bigger pages say so here; FoxPro leaves the bytes zero.
    const std::size_t pageSize = readLe16(header + kHeaderPageSize);
    // The page size field counts only when the self-size field equals kHeaderSize; a zero page
    // size is taken as the 512-byte default.
    if (readLe16(header + kHeaderSelfSize) == kHeaderSize && pageSize != 0 && pageSize != kPageSize)
        pager_.corrupt(headerOffset_, "index pages of " + std::to_string(pageSize) + " bytes, not 512");
    keyLength_ = keyLength;
    root_ = readLe32(header + kHeaderRoot);
    descending_ = readLe16(header + kHeaderDescending) != 0;
    // The key text starts at pool offset 0 and the FOR text right after keyTextLength bytes, which
    // include the key text's NUL as writeHeader() stores it.
    const std::size_t keyTextLength = readLe16(header + kHeaderKeyExprLength);
    keyExpression_ = poolText(header, 0, keyTextLength);
    forExpression_ = poolText(header, keyTextLength, readLe16(header + kHeaderForLength));
}

// The zeroed header supplies the NUL after each text and blank bytes everywhere else. Lengths
// count that NUL: a key expression "NAME" is stored with length 5, so the FOR text begins at pool
// offset 5.
void CdxTag::writeHeader(CdxPager& pager, uint32_t offset, const CdxTagDef& def, uint32_t root) {
    unsigned char header[kHeaderSize] = {};
    writeLe32(header + kHeaderRoot, root);
    writeLe16(header + kHeaderKeyLength, static_cast<uint16_t>(def.keyLength));
    header[kHeaderOptions] = static_cast<uint8_t>(kOptionCompact | kOptionCompound | (def.unique ? kOptionUnique : 0) |
                                                  (def.forExpression.empty() ? 0 : kOptionFor));
    header[kHeaderSignature] = 1;
    writeLe16(header + kHeaderSelfSize, kHeaderSize);
    writeLe16(header + kHeaderPageSize, kPageSize);
    writeLe16(header + kHeaderDescending, def.descending ? 1 : 0);
    const auto keyTextLength = static_cast<uint16_t>(def.keyExpression.size() + 1);
    writeLe16(header + kHeaderForStart, keyTextLength);
    writeLe16(header + kHeaderForLength, static_cast<uint16_t>(def.forExpression.size() + 1));
    writeLe16(header + kHeaderKeyStart, 0);
    writeLe16(header + kHeaderKeyExprLength, keyTextLength);
    std::memcpy(header + kHeaderPool, def.keyExpression.data(), def.keyExpression.size());
    std::memcpy(header + kHeaderPool + keyTextLength, def.forExpression.data(), def.forExpression.size());
    pager.writeHeader(offset, header);
}

void CdxTag::checkPresent() const {
    if (!present_)
        throw Error(ErrorKind::InvalidState, pager_.path() + ": tag " + name_ + " is no longer in the index");
}

void CdxTag::checkKey(std::string_view key) const {
    if (key.size() != keyLength_)
        throw Error(ErrorKind::InvalidArgument, pager_.path() + ": tag " + name_ + " takes keys of " +
                                                    std::to_string(keyLength_) + " bytes, not " +
                                                    std::to_string(key.size()));
}

uint64_t CdxTag::generation() const { return pager_.generation(); }

// A walk along the leaves that takes more steps than there are pages must have revisited a page,
// which can only be a sibling loop.
std::size_t CdxTag::stepLimit() const { return pager_.pageCount() + 1; }

std::shared_ptr<const CdxNode> CdxTag::readNode(uint32_t offset) { return pager_.node(offset, keyLength_, filler()); }

// Keys are encoded with the filler byte of keyType_, which must therefore be set before the first
// write.
void CdxTag::writeNode(uint32_t offset, const CdxNode& node) {
    CdxPager::Page page;
    encodeCdxNode(node, filler(), page.data());
    pager_.write(offset, page);
}

namespace {

// Entry compares the whole (key, recno) pair. The prefix modes compare only the entry's first
// key.size() bytes and ignore record numbers: with "AB", an entry "ABX" satisfies PrefixAtLeast
// but not PrefixAbove.
bool satisfies(CdxTag::Match match, std::string_view entryKey, uint32_t entryRecno, std::string_view key,
               uint32_t recno) {
    switch (match) {
        case CdxTag::Match::Entry: return compareEntry(entryKey, entryRecno, key, recno) >= 0;
        case CdxTag::Match::PrefixAtLeast: return entryKey.substr(0, key.size()) >= key;
        case CdxTag::Match::PrefixAbove: return entryKey.substr(0, key.size()) > key;
    }
    return false;
}

}  // namespace

// Each separator is its child's last entry, so the first separator that satisfies the match names
// the child that holds the first matching entry.
uint32_t CdxTag::leafFor(Match match, std::string_view key, uint32_t recno) {
    const std::size_t kl = keyLength_;
    // A longer prefix is cut to the key length so that it can be compared with whole stored keys.
    if (match != Match::Entry) key = key.substr(0, kl);
    uint32_t offset = root_;
    for (std::size_t depth = 0; depth < kMaxDepth; ++depth) {
        // Only the attribute word is read before descending into a leaf: a leaf is returned
        // unchecked, while an interior page is fully decoded once below.
        if (readLe16(pager_.bytes(offset) + kNodeAttributes) & kAttributeLeaf) return offset;
        // An interior page is checked (key order and all) the first time it is used.
        const unsigned char* page = pager_.checkedBytes(offset, kl, filler());
        const uint16_t attributes = readLe16(page + kNodeAttributes);
        const std::size_t count = readLe16(page + kNodeCount);
        // The page must carry only root and leaf bits, hold at least one entry, and have every
        // entry inside the page; with kl 10, each entry takes 18 bytes.
        if (attributes > (kAttributeRoot | kAttributeLeaf) || count == 0 ||
            kInteriorEntries + count * (kl + 8) > kPageSize)
            return kNoPage;
        // Entries are the key, then record and child big-endian.
        auto entry = [&](std::size_t i) { return page + kInteriorEntries + i * (kl + 8); };
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const unsigned char* e = entry(mid);
            if (satisfies(match, {reinterpret_cast<const char*>(e), kl}, readBe32(e + kl), key, recno))
                hi = mid;
            else
                lo = mid + 1;
        }
        // When no separator satisfies the match (lo == count), the walk takes the last child, and
        // lowerBound() then moves past that leaf's end. The child offset follows the key and the
        // 4-byte record number.
        offset = readBe32(entry(std::min(lo, count - 1)) + kl + 4);
    }
    return kNoPage;
}

bool CdxTag::lowerBound(Match match, std::string_view key, uint32_t recno, Position& pos) {
    checkPresent();
    // The prefix is cut to the key length here as well, so that both searches compare the same
    // bytes.
    const std::string_view sought = match == Match::Entry ? key : key.substr(0, keyLength_);
    auto firstSatisfied = [&](const CdxNode& node) {
        std::size_t lo = 0, hi = node.count();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (satisfies(match, node.key(mid), node.recnos[mid], sought, recno))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    // The way down reads the interior pages' bytes; only the leaf, which the
    // position keeps, is decoded. A page that is not a plausible node sends
    // us down through decoded nodes, which say what is wrong.
    uint32_t offset = leafFor(match, key, recno);
    // The decoded walk from the root repeats the descent on pages whose decoding throws with the
    // reason.
    if (offset == kNoPage) offset = root_;
    for (std::size_t depth = 0;; ++depth) {
        if (depth == kMaxDepth) pager_.corrupt(offset, "a tree deeper than " + std::to_string(kMaxDepth) + " levels");
        std::shared_ptr<const CdxNode> node = readNode(offset);
        const std::size_t slot = firstSatisfied(*node);
        if (node->isLeaf()) {
            pos = Position{offset, std::move(node), slot};
            break;
        }
        // As in leafFor(), no satisfying separator means the last child.
        offset = node->children[std::min(slot, node->count() - 1)];
    }
    // Only a stale separator or an empty leaf leaves us past the leaf's end.
    for (std::size_t steps = 0; pos.index == pos.leaf->count(); ++steps) {
        if (steps > stepLimit()) pager_.corrupt(pos.offset, "a loop in the leaf level");
        if (!moveRight(pos)) return false;
        // Each new leaf is searched again; a stale separator can leave some of its entries still
        // below the bound.
        pos.index = firstSatisfied(*pos.leaf);
    }
    return true;
}

// The neighbour must be a leaf whose left link points back here; the position starts at its first
// entry.
bool CdxTag::moveRight(Position& pos) {
    const uint32_t offset = pos.leaf->right;
    if (offset == kNoPage) return false;
    std::shared_ptr<const CdxNode> node = readNode(offset);
    if (!node->isLeaf() || node->left != pos.offset) pager_.corrupt(offset, "leaf sibling links that disagree");
    pos = Position{offset, std::move(node), 0};
    return true;
}

bool CdxTag::moveLeft(Position& pos) {
    const uint32_t offset = pos.leaf->left;
    if (offset == kNoPage) return false;
    std::shared_ptr<const CdxNode> node = readNode(offset);
    if (!node->isLeaf() || node->right != pos.offset) pager_.corrupt(offset, "leaf sibling links that disagree");
    pos = Position{offset, std::move(node), 0};
    return true;
}

// Descends through the outermost children, then steps inward past empty leaves. It returns false
// only when every leaf reached is empty, as in a tree whose root is an empty leaf.
bool CdxTag::edge(Position& pos, bool leftmost) {
    checkPresent();
    uint32_t offset = root_;
    for (std::size_t depth = 0;; ++depth) {
        if (depth == kMaxDepth) pager_.corrupt(offset, "a tree deeper than " + std::to_string(kMaxDepth) + " levels");
        std::shared_ptr<const CdxNode> node = readNode(offset);
        if (node->isLeaf()) {
            pos = Position{offset, std::move(node), 0};
            break;
        }
        offset = leftmost ? node->children.front() : node->children.back();
    }
    for (std::size_t steps = 0; pos.leaf->count() == 0; ++steps) {
        if (steps > stepLimit()) pager_.corrupt(pos.offset, "a loop in the leaf level");
        if (!(leftmost ? moveRight(pos) : moveLeft(pos))) return false;
    }
    // For last(), the index is count - 1 of the first non-empty leaf found from the right.
    pos.index = leftmost ? 0 : pos.leaf->count() - 1;
    return true;
}

bool CdxTag::first(Position& pos) { return edge(pos, true); }
bool CdxTag::last(Position& pos) { return edge(pos, false); }

bool CdxTag::next(Position& pos) {
    if (pos.index + 1 < pos.leaf->count()) {
        ++pos.index;
        return true;
    }
    // The leaf's last entry is copied before leaving it, so that the first entry of the next leaf
    // can be checked to be greater.
    const std::string lastKey(pos.leaf->lastKey());
    const uint32_t lastRecno = pos.leaf->recnos.back();
    // The walk uses a copy, so pos is left unchanged when there is no next entry.
    Position probe = pos;
    for (std::size_t steps = 0;; ++steps) {
        if (steps > stepLimit()) pager_.corrupt(probe.offset, "a loop in the leaf level");
        if (!moveRight(probe)) return false;
        if (probe.leaf->count() > 0) break;
    }
    // Strictly rising entries across leaves also rule out sibling loops.
    if (compareEntry(probe.leaf->key(0), probe.leaf->recnos[0], lastKey, lastRecno) <= 0)
        pager_.corrupt(probe.offset, "leaf entries out of order across siblings");
    pos = std::move(probe);
    return true;
}

bool CdxTag::prior(Position& pos) {
    // An index equal to the count, just past the end, also steps back to the leaf's last entry.
    if (pos.index > 0 && pos.index <= pos.leaf->count()) {
        --pos.index;
        return true;
    }
    const std::string firstKey(pos.leaf->count() ? pos.leaf->key(0) : std::string_view{});
    const uint32_t firstRecno = pos.leaf->count() ? pos.leaf->recnos[0] : 0;
    // An empty starting leaf has no first entry, so the order check across siblings is skipped.
    const bool hadEntries = pos.leaf->count() > 0;
    Position probe = pos;
    for (std::size_t steps = 0;; ++steps) {
        if (steps > stepLimit()) pager_.corrupt(probe.offset, "a loop in the leaf level");
        if (!moveLeft(probe)) return false;
        if (probe.leaf->count() > 0) break;
    }
    probe.index = probe.leaf->count() - 1;
    if (hadEntries && compareEntry(probe.leaf->lastKey(), probe.leaf->recnos.back(), firstKey, firstRecno) >= 0)
        pager_.corrupt(probe.offset, "leaf entries out of order across siblings");
    pos = std::move(probe);
    return true;
}

// Sums the counts of the leaves from the leftmost one along the right links, without decoding
// interior pages on the way.
std::size_t CdxTag::count() {
    Position pos;
    if (!first(pos)) return 0;
    std::size_t total = 0;
    for (std::size_t steps = 0;; ++steps) {
        if (steps > stepLimit()) pager_.corrupt(pos.offset, "a loop in the leaf level");
        total += pos.leaf->count();
        if (!moveRight(pos)) return total;
    }
}

// Walks the tree one level at a time. Each level's sibling chain must follow the order in which
// the parents list their children, every child must be reached once, and the leaf level must rise
// strictly from its first entry to its last.
std::size_t CdxTag::verify() {
    checkPresent();
    std::vector<uint32_t> level{root_};
    std::unordered_set<uint32_t> seen{root_};
    std::string previousKey;
    uint32_t previousRecno = 0;
    std::size_t entries = 0;
    for (std::size_t depth = 0;; ++depth) {
        if (depth == kMaxDepth) pager_.corrupt(root_, "a tree deeper than " + std::to_string(kMaxDepth) + " levels");
        std::vector<uint32_t> below;
        bool leaves = false;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const std::shared_ptr<const CdxNode> held = readNode(level[i]);
            const CdxNode& node = *held;
            if (i == 0) leaves = node.isLeaf();
            if (node.isLeaf() != leaves) pager_.corrupt(level[i], "leaves at different depths");
            if (node.isRoot() != (depth == 0)) pager_.corrupt(level[i], "a misplaced root mark");
            // The first and last node of a level have no neighbour; every other link must name the
            // node next to it in this level.
            if (node.left != (i == 0 ? kNoPage : level[i - 1]) ||
                node.right != (i + 1 == level.size() ? kNoPage : level[i + 1]))
                pager_.corrupt(level[i], "sibling links that do not match the tree");
            if (leaves) {
                // Only a root leaf may be empty.
                if (node.count() == 0 && depth > 0) pager_.corrupt(level[i], "an empty leaf");
                for (std::size_t k = 0; k < node.count(); ++k, ++entries) {
                    if (entries > 0 && compareEntry(node.key(k), node.recnos[k], previousKey, previousRecno) <= 0)
                        pager_.corrupt(level[i], "entries out of order");
                    previousKey = node.key(k);
                    previousRecno = node.recnos[k];
                }
                continue;
            }
            for (std::size_t k = 0; k < node.count(); ++k) {
                const uint32_t child = node.children[k];
                // A child seen before means a shared or cyclic pointer, which would count its
                // entries twice.
                if (!seen.insert(child).second) pager_.corrupt(child, "a node reached twice");
                const std::shared_ptr<const CdxNode> heldChild = readNode(child);
                const CdxNode& childNode = *heldChild;
                // A separator must equal its child's last entry exactly; lowerBound() depends on
                // this to pick the child.
                if (childNode.count() == 0 || childNode.lastKey() != node.key(k) ||
                    childNode.recnos.back() != node.recnos[k])
                    pager_.corrupt(level[i], "a separator that is not its child's last entry");
                below.push_back(child);
            }
        }
        if (leaves) return entries;
        level = std::move(below);
    }
}

}  // namespace vv::db
