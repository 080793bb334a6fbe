/*
 * Converts between 512-byte index pages and CdxNode, which holds keyLength-byte keys back to back,
 * their record numbers and, for interior nodes, child offsets. Interior pages store whole keys
 * with big-endian record and child numbers. Leaf entries pack a record number, a count of bytes
 * shared with the previous key and a count of trailing filler into a few little-endian bytes,
 * while the remaining key bytes grow down from the page end. Decoding checks every count against
 * the page and throws CorruptFile. scanCdxLeaf and cdxLeafInsertInPlace find a slot and insert one
 * entry on the raw page without a full decode.
 */
#include "db/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "db/byte_order.h"
#include "db/error.h"

namespace vv::db {

using namespace cdx;

// Entry i's key starts at byte i * keyLength, and exactly keyLength bytes are copied from key, so
// key must be at least that long; children are kept only for interior nodes.
void CdxNode::insert(std::size_t i, std::string_view key, uint32_t recno, uint32_t child) {
    keys.insert(i * keyLength, key.data(), keyLength);
    recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(i), recno);
    if (!isLeaf()) children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), child);
}

void CdxNode::erase(std::size_t i) {
    keys.erase(i * keyLength, keyLength);
    recnos.erase(recnos.begin() + static_cast<std::ptrdiff_t>(i));
    if (!isLeaf()) children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
}

// Replaces the key and record number only; an interior entry's child is left unchanged.
void CdxNode::assign(std::size_t i, std::string_view key, uint32_t recno) {
    keys.replace(i * keyLength, keyLength, key.data(), keyLength);
    recnos[i] = recno;
}

// Copies entries [begin, end) with the node's attributes and key length; left and right are not
// copied.
CdxNode CdxNode::slice(std::size_t begin, std::size_t end) const {
    CdxNode part;
    part.attributes = attributes;
    part.keyLength = keyLength;
    part.keys = keys.substr(begin * keyLength, (end - begin) * keyLength);
    part.recnos.assign(recnos.begin() + static_cast<std::ptrdiff_t>(begin),
                       recnos.begin() + static_cast<std::ptrdiff_t>(end));
    if (!isLeaf())
        part.children.assign(children.begin() + static_cast<std::ptrdiff_t>(begin),
                             children.begin() + static_cast<std::ptrdiff_t>(end));
    return part;
}

CdxLeafLayout CdxLeafLayout::forKeys(std::size_t keyLength, uint32_t maxRecno) {
    CdxLeafLayout layout;
    // countBits holds any count up to keyLength and serves both the dup and the trail count. The
    // entry takes the record bits plus both counts, rounded up to whole bytes and at least
    // kMinEntryBytes, and the record gets whatever bits are left, at most 32. For example
    // keyLength 10 gives countBits 4, and maxRecno 1000 needs 10 bits: (10 + 8 + 7) / 8 = 3 bytes,
    // so recnoBits = 24 - 8 = 16.
    layout.countBits = static_cast<unsigned>(std::bit_width(keyLength));
    // An empty node (maxRecno 0) still reserves one record bit.
    const unsigned needed = std::max(1u, static_cast<unsigned>(std::bit_width(maxRecno)));
    layout.entryBytes = std::max<unsigned>(kMinEntryBytes, (needed + 2 * layout.countBits + 7) / 8);
    layout.recnoBits = std::min(32u, layout.entryBytes * 8 - 2 * layout.countBits);
    return layout;
}

// Both counts run over every key of a leaf on each change: eight bytes at a time.
std::size_t cdxTrailCount(std::string_view key, unsigned char filler) {
    // Multiplying by 0x0101010101010101 copies filler into all eight bytes, so one 64-bit
    // comparison tests eight trailing bytes in any byte order; the byte loop does the rest. For
    // example "AB" plus eight spaces with filler ' ' drops one word, stops at 'B' and returns 8.
    const uint64_t fill = 0x0101010101010101ull * filler;
    std::size_t n = key.size();
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, key.data() + n - 8, 8);
        if (word != fill) break;
        n -= 8;
    }
    while (n > 0 && static_cast<unsigned char>(key[n - 1]) == filler) --n;
    return key.size() - n;
}

std::size_t cdxDupCount(std::string_view previous, std::string_view key, std::size_t trail) {
    // Only key's first size - trail bytes are compared, since trailing filler is stored as a count
    // anyway; previous must be at least that long.
    const std::size_t limit = key.size() - trail;
    std::size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t a, b;
        std::memcpy(&a, previous.data() + n, 8);
        std::memcpy(&b, key.data() + n, 8);
        if (a != b) {
            // On a little-endian host the lowest set bit of a ^ b lies in the first differing
            // byte. For example "ABCDEFGH" against "ABCXEFGH" differ in bits 24-31, and
            // countr_zero / 8 gives 3; other hosts fall through to the byte loop.
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
            break;
        }
    }
    while (n < limit && previous[n] == key[n]) ++n;
    return n;
}

namespace {

// The caller puts the file and offset in front (decodeCdxNode).
[[noreturn]] void corrupt(const std::string& what) { throw Error(ErrorKind::CorruptFile, what); }

// Shifting a 64-bit value by 64 is undefined behaviour in C++, hence the separate full-width case.
uint64_t bitMask(unsigned bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// The entry layout a leaf page declares: each entry packs the record
// number, the duplicate count and the trailing count little-endian into
// entryBytes bytes.
struct LeafBits {
    unsigned recno, dup, trail;
    std::size_t entryBytes;

    explicit LeafBits(const unsigned char* page)
        : recno(page[kLeafRecnoBits]),
          dup(page[kLeafDupBits]),
          trail(page[kLeafTrailBits]),
          entryBytes(page[kLeafEntryBytes]) {}
    // These limits keep every later shift and mask in range: record bits 1-32, each count at most
    // 16 bits, and all three inside an entry of at most 8 bytes.
    bool plausible() const {
        return entryBytes != 0 && entryBytes <= 8 && recno != 0 && recno <= 32 && dup <= 16 && trail <= 16 &&
               recno + dup + trail <= entryBytes * 8;
    }
    uint64_t packed(const unsigned char* page, std::size_t i) const {
        // Entry i starts at kLeafEntries + i * entryBytes and is read little-endian into one
        // value.
        const unsigned char* e = page + kLeafEntries + i * entryBytes;
        uint64_t p = 0;
        for (std::size_t b = 0; b < entryBytes; ++b) p |= uint64_t{e[b]} << (8 * b);
        return p;
    }
    // Fields run up from the low bit: record number, then dup count, then trail count.
    uint32_t recnoOf(uint64_t p) const { return static_cast<uint32_t>(p & bitMask(recno)); }
    std::size_t dupOf(uint64_t p) const { return (p >> recno) & bitMask(dup); }
    std::size_t trailOf(uint64_t p) const { return (p >> (recno + dup)) & bitMask(trail); }
    // cdxLeafInsertInPlace uses this to refuse an insert whose counts need wider fields than the
    // page declares.
    bool fits(std::size_t dupCount, std::size_t trailCount) const {
        return dupCount <= bitMask(dup) && trailCount <= bitMask(trail);
    }
    void pack(unsigned char* page, std::size_t i, uint64_t recnoValue, std::size_t dupCount,
              std::size_t trailCount) const {
        // recnoValue is ORed in unmasked, so it must already fit in the record bits.
        const uint64_t p = recnoValue | (uint64_t{dupCount} << recno) | (uint64_t{trailCount} << (recno + dup));
        unsigned char* e = page + kLeafEntries + i * entryBytes;
        for (std::size_t b = 0; b < entryBytes; ++b) e[b] = static_cast<unsigned char>(p >> (8 * b));
    }
};

// Rebuilds each key from dup bytes copied from the previous decoded key, stored bytes taken
// walking down from the page end, and trail bytes of filler. For example, with key length 6,
// previous key "ABCD  ", dup 2, trail 2 and stored "XY", the key is "ABXY  ".
void decodeLeaf(const unsigned char* page, std::size_t count, unsigned char filler, CdxNode& node) {
    const std::size_t kl = node.keyLength;
    const LeafBits bits(page);
    if (!bits.plausible()) corrupt("impossible bit widths in a leaf node");
    // count is at most 65535 and entryBytes at most 8, so this product cannot overflow before the
    // page-size check.
    const std::size_t entriesEnd = kLeafEntries + count * bits.entryBytes;
    if (entriesEnd > kPageSize) corrupt("a leaf node claims " + std::to_string(count) + " keys");

    node.keys.resize(count * kl);
    node.recnos.resize(count);
    std::size_t keyEnd = kPageSize;
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t packed = bits.packed(page, i);
        const std::size_t dup = bits.dupOf(packed);
        const std::size_t trail = bits.trailOf(packed);
        // The first entry has no previous key to share bytes with, so a nonzero dup there is
        // reported as damage.
        if (dup + trail > kl || (i == 0 && dup != 0)) corrupt("impossible key compression in a leaf node");
        const std::size_t stored = kl - dup - trail;
        // Key bytes grow down from kPageSize and entries grow up from kLeafEntries; the two areas
        // must not cross.
        if (keyEnd < entriesEnd + stored) corrupt("leaf keys overlap the entries");
        keyEnd -= stored;
        char* key = node.keys.data() + i * kl;
        if (dup) std::memcpy(key, key - kl, dup);
        std::memcpy(key + dup, page + keyEnd, stored);
        std::memset(key + dup + stored, filler, trail);
        node.recnos[i] = bits.recnoOf(packed);
        // The first dup bytes are the previous key's own: order shows from there on.
        if (i > 0 && dup < kl) {
            // key[dup - kl] is the previous key's byte at position dup. One byte is compared
            // first, and memcmp runs only when that byte is equal; equal keys are allowed.
            const auto before = static_cast<unsigned char>(key[dup - kl]), now = static_cast<unsigned char>(key[dup]);
            if (now < before || (now == before && std::memcmp(key + dup - kl, key + dup, kl - dup) > 0))
                corrupt("leaf keys out of order");
        }
    }
}

// Each interior entry is the key, then a big-endian record number, then a big-endian child offset,
// kl + 8 bytes in all; keys may repeat but must not decrease.
void decodeInterior(const unsigned char* page, std::size_t count, CdxNode& node) {
    const std::size_t kl = node.keyLength;
    if (count == 0) corrupt("an interior node without keys");
    if (kInteriorEntries + count * (kl + 8) > kPageSize)
        corrupt("an interior node claims " + std::to_string(count) + " keys");
    node.keys.resize(count * kl);
    node.recnos.resize(count);
    node.children.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = page + kInteriorEntries + i * (kl + 8);
        std::memcpy(node.keys.data() + i * kl, e, kl);
        node.recnos[i] = readBe32(e + kl);
        node.children[i] = readBe32(e + kl + 4);
        if (i > 0 && node.key(i - 1) > node.key(i)) corrupt("interior keys out of order");
    }
}

// False, with the page left partly written, when the entries do not fit.
bool encodeLeaf(const CdxNode& node, unsigned char filler, unsigned char* page) {
    const std::size_t kl = node.keyLength;
    // The largest record number sets the layout, so one large record number widens every entry of
    // the leaf.
    const uint32_t maxRecno = node.count() ? *std::max_element(node.recnos.begin(), node.recnos.end()) : 0;
    const CdxLeafLayout layout = CdxLeafLayout::forKeys(kl, maxRecno);
    const std::size_t entriesEnd = kLeafEntries + node.count() * layout.entryBytes;
    if (entriesEnd > kPageSize) return false;
    std::size_t keyEnd = kPageSize;
    for (std::size_t i = 0; i < node.count(); ++i) {
        const std::string_view key = node.key(i);
        const std::size_t trail = cdxTrailCount(key, filler);
        const std::size_t dup = i == 0 ? 0 : cdxDupCount(node.key(i - 1), key, trail);
        const std::size_t stored = kl - dup - trail;
        // keyEnd - entriesEnd is the gap still free between the entry area and the key bytes.
        if (keyEnd - entriesEnd < stored) return false;
        keyEnd -= stored;
        std::memcpy(page + keyEnd, key.data() + dup, stored);
        const uint64_t packed = uint64_t{node.recnos[i]} | (uint64_t{dup} << layout.recnoBits) |
                                (uint64_t{trail} << (layout.recnoBits + layout.countBits));
        unsigned char* e = page + kLeafEntries + i * layout.entryBytes;
        for (unsigned b = 0; b < layout.entryBytes; ++b) e[b] = static_cast<unsigned char>(packed >> (8 * b));
    }
    // The free-space field counts the gap left between the last entry and the lowest key byte.
    writeLe16(page + kLeafFreeSpace, static_cast<uint16_t>(keyEnd - kLeafEntries - node.count() * layout.entryBytes));
    // The masks are written alongside the widths; LeafBits reads only the widths.
    writeLe32(page + kLeafRecnoMask, static_cast<uint32_t>(bitMask(layout.recnoBits)));
    page[kLeafDupMask] = static_cast<unsigned char>(bitMask(layout.countBits));
    page[kLeafTrailMask] = static_cast<unsigned char>(bitMask(layout.countBits));
    page[kLeafRecnoBits] = static_cast<unsigned char>(layout.recnoBits);
    page[kLeafDupBits] = static_cast<unsigned char>(layout.countBits);
    page[kLeafTrailBits] = static_cast<unsigned char>(layout.countBits);
    page[kLeafEntryBytes] = static_cast<unsigned char>(layout.entryBytes);
    return true;
}

}  // namespace

void decodeCdxNodeInto(const unsigned char* page, std::size_t keyLength, unsigned char filler, CdxNode& node) {
    node.attributes = readLe16(page + kNodeAttributes);
    // Attribute values above root|leaf (3) mean the page is not a node.
    if (node.attributes > (kAttributeRoot | kAttributeLeaf)) corrupt("not an index node");
    node.left = readLe32(page + kNodeLeft);
    node.right = readLe32(page + kNodeRight);
    node.keyLength = keyLength;
    const std::size_t count = readLe16(page + kNodeCount);
    // Cleared so a reused node object keeps no interior children when a leaf is decoded into it;
    // the decoders resize keys and recnos themselves.
    node.children.clear();
    if (node.isLeaf())
        decodeLeaf(page, count, filler, node);
    else
        decodeInterior(page, count, node);
}

CdxNode decodeCdxNode(const unsigned char* page, std::size_t keyLength, unsigned char filler,
                      const std::string& where) {
    CdxNode node;
    // Decoding errors carry no location; they are rethrown as CorruptFile with `where` in front.
    try {
        decodeCdxNodeInto(page, keyLength, filler, node);
    } catch (const Error& e) {
        throw Error(ErrorKind::CorruptFile, where + ": " + e.what());
    }
    return node;
}

// Computes the bytes encodeLeaf would use for entries [begin, end), so a range can be sized
// without encoding it. The total is the leaf header, entries sized for the largest record number,
// and compressed key bytes, with the range's first entry stored without dup.
std::size_t cdxLeafBytes(const CdxNode& node, std::size_t begin, std::size_t end, unsigned char filler) {
    uint32_t maxRecno = 0;
    std::size_t stored = 0;
    for (std::size_t i = begin; i < end; ++i) {
        maxRecno = std::max(maxRecno, node.recnos[i]);
        const std::size_t trail = cdxTrailCount(node.key(i), filler);
        const std::size_t dup = i == begin ? 0 : cdxDupCount(node.key(i - 1), node.key(i), trail);
        stored += node.keyLength - dup - trail;
    }
    return kLeafEntries + (end - begin) * CdxLeafLayout::forKeys(node.keyLength, maxRecno).entryBytes + stored;
}

// For example key length 10 gives (512 - 12) / 18 = 27 entries.
std::size_t cdxInteriorCapacity(std::size_t keyLength) { return (kPageSize - kInteriorEntries) / (keyLength + 8); }

bool cdxNodeFits(const CdxNode& node, unsigned char filler) {
    return node.isLeaf() ? cdxLeafBytes(node, 0, node.count(), filler) <= kPageSize
                         : node.count() <= cdxInteriorCapacity(node.keyLength);
}

// Finds, directly on the page, the first entry whose (key, recno) is not below the sought pair.
// Returns false on a non-leaf page, a wrong key size or inconsistent counts. On success place
// holds the slot, keysEnd where the key bytes in front of the slot end, the full previous key
// (empty at slot 0) and the key at the slot.
bool scanCdxLeaf(const unsigned char* page, std::size_t keyLength, unsigned char filler, std::string_view key,
                 uint32_t recno, CdxLeafPlace& place) {
    const std::size_t kl = keyLength, count = readLe16(page + kNodeCount);
    const LeafBits bits(page);
    const std::size_t entriesEnd = kLeafEntries + count * bits.entryBytes;
    if (!(readLe16(page + kNodeAttributes) & kAttributeLeaf) || key.size() != kl || !bits.plausible() ||
        entriesEnd > kPageSize)
        return false;
    place.count = count;
    place.found = false;
    // Two key buffers in turn: the entry read now and the one before it.
    place.previous.resize(kl);
    place.next.resize(kl);
    char* current = place.next.data();
    char* before = place.previous.data();
    std::size_t keyEnd = kPageSize;
    std::size_t same = 0;  // bytes the key before has in common with the sought key
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t packed = bits.packed(page, i);
        const std::size_t dup = bits.dupOf(packed), trail = bits.trailOf(packed);
        if (dup + trail > kl || (i == 0 && dup != 0)) return false;
        const std::size_t stored = kl - dup - trail;
        if (keyEnd < entriesEnd + stored) return false;
        if (dup) std::memcpy(current, before, dup);
        std::memcpy(current + dup, page + keyEnd - stored, stored);
        std::memset(current + dup + stored, filler, trail);
        // This key equals the one before for dup bytes, and that one the
        // sought key for `same` bytes: the comparison starts past both.
        same = std::min(dup, same);
        // The comparison restarts at `same`. For example, if the key before shared 5 bytes with
        // the sought key and this key shares 3 with the key before, the first 3 bytes are known
        // equal and cdxDupCount starts at byte 3.
        same += cdxDupCount(std::string_view(current + same, kl - same), key.substr(same), 0);
        // Keys equal in all kl bytes fall to the record number, so a run of equal keys stops at
        // the first record number >= recno.
        const bool keyAbove =
            same<kl&& static_cast<unsigned char>(current[same])> static_cast<unsigned char>(key[same]);
        if (keyAbove || (same == kl && bits.recnoOf(packed) >= recno)) {
            place.slot = i;
            place.keysEnd = keyEnd;
            place.found = same == kl && bits.recnoOf(packed) == recno;
            // current alternates between the two buffers; these swaps leave the slot's key in
            // place.next and the one before in place.previous, whichever buffer each was read
            // into.
            if (current != place.next.data()) place.previous.swap(place.next);
            if (i == 0) place.previous.clear();
            return true;
        }
        keyEnd -= stored;
        std::swap(current, before);
    }
    // Past the last entry: the slot is count, place.next is empty, and place.previous holds the
    // last key (or is empty when there are no entries).
    place.slot = count;
    place.keysEnd = keyEnd;
    if (before != place.previous.data()) place.previous.swap(place.next);
    if (count == 0) place.previous.clear();
    place.next.clear();
    return true;
}

// Inserts one entry at place.slot by shifting bytes on the page. Only the new entry and the one
// after it are re-packed, since that entry's dup count now refers to the new key. Every false
// return comes before the first write, so the page is left as it was when it does not match place,
// the record number needs more bits, a count exceeds the page's widths or free space is short.
bool cdxLeafInsertInPlace(unsigned char* page, const CdxLeafPlace& place, std::string_view key, uint32_t recno,
                          unsigned char filler) {
    const std::size_t kl = key.size(), slot = place.slot, oldCount = place.count;
    const LeafBits bits(page);
    if (readLe16(page + kNodeCount) != oldCount || slot > oldCount || !bits.plausible()) return false;
    if (recno > bitMask(bits.recno)) return false;  // needs a wider layout

    const std::size_t free = readLe16(page + kLeafFreeSpace);
    // The entry area ends at kLeafEntries + count * entryBytes and the free gap follows it, so
    // lowest is where stored key bytes begin.
    const std::size_t lowest = kLeafEntries + oldCount * bits.entryBytes + free;  // first key byte in use
    // The key bytes of the entries in front of the slot end at `top`; the
    // entry now behind the new one was stored below them, against the one before.
    const std::size_t top = place.keysEnd;
    // oldStored is how many key bytes the entry now at the slot uses; it is stored again against
    // the new key.
    std::size_t oldStored = 0;
    if (slot < oldCount) {
        const uint64_t packed = bits.packed(page, slot);
        if (bits.dupOf(packed) + bits.trailOf(packed) > kl) return false;
        oldStored = kl - bits.dupOf(packed) - bits.trailOf(packed);
    }
    // Rejects a place that does not match this page: top past the page end, an inverted key area,
    // or the old entry's bytes not fitting between lowest and top.
    if (top > kPageSize || lowest > top || oldStored > top - lowest) return false;

    struct Entry {
        std::size_t dup = 0, trail = 0, stored = 0;
    };
    auto entryOf = [&](std::string_view previous, std::string_view k) {
        Entry e;
        e.trail = cdxTrailCount(k, filler);
        e.dup = previous.empty() ? 0 : cdxDupCount(previous, k, e.trail);
        e.stored = kl - e.dup - e.trail;
        return e;
    };
    const Entry added = entryOf(slot == 0 ? std::string_view() : std::string_view(place.previous), key);
    const Entry next = slot < oldCount ? entryOf(key, place.next) : Entry{};
    if (!bits.fits(added.dup, added.trail) || !bits.fits(next.dup, next.trail)) return false;
    // Net change in key bytes: the new key plus the next key as stored again, minus the next key's
    // old bytes. For example, inserting "ABD   " between "ABC   " and "ABE   " (kl 6, filler ' ')
    // stores 1 byte for the new key. "ABE   " keeps dup 2 and 1 stored byte against either
    // neighbour, so growth is 1 + 1 - 1 = 1.
    const auto keyGrowth =
        static_cast<std::ptrdiff_t>(added.stored + next.stored) - static_cast<std::ptrdiff_t>(oldStored);
    // Both the new entry's entryBytes and keyGrowth come out of the free gap.
    if (static_cast<std::ptrdiff_t>(free) < static_cast<std::ptrdiff_t>(bits.entryBytes) + keyGrowth) return false;

    // The keys behind move first: their new place lies above the grown
    // entries, so moving the entries afterwards cannot overwrite them.
    const std::size_t rest = top - oldStored - lowest;
    const std::size_t newLowest = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lowest) - keyGrowth);
    std::memmove(page + newLowest, page + lowest, rest);
    // When the keys shrink, the bytes they leave are zeroed so the free gap holds no stale key
    // bytes.
    if (newLowest > lowest) std::memset(page + lowest, 0, newLowest - lowest);
    std::memcpy(page + top - added.stored, key.data() + added.dup, added.stored);
    if (slot < oldCount)
        std::memcpy(page + top - added.stored - next.stored, place.next.data() + next.dup, next.stored);

    unsigned char* entries = page + kLeafEntries;
    // Entries from the slot on move up one place; the keys have already moved, so the larger entry
    // area reaches only into free space.
    std::memmove(entries + (slot + 1) * bits.entryBytes, entries + slot * bits.entryBytes,
                 (oldCount - slot) * bits.entryBytes);
    bits.pack(page, slot, recno, added.dup, added.trail);
    // The entry behind keeps its record number, now one place further on.
    if (slot < oldCount) bits.pack(page, slot + 1, bits.recnoOf(bits.packed(page, slot + 1)), next.dup, next.trail);
    writeLe16(page + kNodeCount, static_cast<uint16_t>(oldCount + 1));
    writeLe16(page + kLeafFreeSpace,
              static_cast<uint16_t>(newLowest - kLeafEntries - (oldCount + 1) * bits.entryBytes));
    return true;
}

// Interior capacity is checked before the page is touched; a leaf that does not fit is found only
// while encoding, after the page was cleared and its header written.
bool encodeCdxNodeIfFits(const CdxNode& node, unsigned char filler, unsigned char* page) {
    if (!node.isLeaf() && node.count() > cdxInteriorCapacity(node.keyLength)) return false;
    std::memset(page, 0, kPageSize);
    writeLe16(page + kNodeAttributes, node.attributes);
    writeLe16(page + kNodeCount, static_cast<uint16_t>(node.count()));
    writeLe32(page + kNodeLeft, node.left);
    writeLe32(page + kNodeRight, node.right);
    if (node.isLeaf()) return encodeLeaf(node, filler, page);
    const std::size_t kl = node.keyLength;
    for (std::size_t i = 0; i < node.count(); ++i) {
        unsigned char* e = page + kInteriorEntries + i * (kl + 8);
        std::memcpy(e, node.key(i).data(), kl);
        writeBe32(e + kl, node.recnos[i]);
        writeBe32(e + kl + 4, node.children[i]);
    }
    return true;
}

void encodeCdxNode(const CdxNode& node, unsigned char filler, unsigned char* page) {
    // Like encodeCdxNodeIfFits, but a node that does not fit throws InvalidArgument instead of
    // returning false.
    if (!encodeCdxNodeIfFits(node, filler, page))
        throw Error(ErrorKind::InvalidArgument,
                    "an index node of " + std::to_string(node.count()) + " keys does not fit in one page");
}

}  // namespace vv::db
