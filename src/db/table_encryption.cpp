// Whole-table encryption and decryption. The table is rewritten into staged
// files and swapped in by table_rewrite, so a crash leaves the old table or
// the new one, never a mix.
#include <cstring>

#include "db/dbf_header.h"
#include "db/error.h"
#include "db/field_codec.h"
#include "db/table.h"
#include "db/table_rep.h"
#include "db/table_index.h"
#include "db/table_rewrite.h"

namespace vv::db {

void Table::enableEncryption(std::string_view password) {
    requireOpen();
    rep_->password_ = std::string(password);
    if (!rep_->header_.encrypted) return;
    try {
        rep_->cipher_ = TableCipher::open(rep_->header_.cipherBlock, password);
    } catch (const Error& e) {
        rep_->password_.clear();
        throw Error(e.kind(), rep_->name_ + ": " + e.what());
    }
    invalidateWindow();
    // The index of an encrypted table can be read only now.
    if (!rep_->index_) {
        openIndex();
        restoreOrder();
    }
    if (rep_->state_ == State::Browse) first();
}

void Table::encryptTable(std::string_view password) {
    requireExclusive("Encrypting a table");
    if (rep_->header_.encrypted) return;  // already encrypted: nothing changes
    if (std::size_t{rep_->header_.recordLength} - 1 < TableCipher::kMinUnitSize)
        throw Error(ErrorKind::InvalidArgument, rep_->name_ + ": records shorter than " +
                                                    std::to_string(TableCipher::kMinUnitSize) +
                                                    " bytes cannot be encrypted");
    cancel();
    rep_->password_ = std::string(password);
    const TableCipher cipher = TableCipher::create(password);
    rewriteWith(&cipher);
}

void Table::decryptTable() {
    requireExclusive("Decrypting a table");
    if (!rep_->header_.encrypted) return;
    requireCipher();
    cancel();
    rewriteWith(nullptr);
}

void Table::rewriteWith(const TableCipher* newCipher) {
    reloadRecordCount();
    // The new header: the old bytes, with the cipher block added at or
    // removed from its end, so anything else a tool kept there survives.
    std::vector<unsigned char> head(rep_->header_.headerLength);
    rep_->dbf_->readExact(0, head.data(), head.size());
    if (newCipher) {
        const auto block = newCipher->headerBlock();
        head.insert(head.end(), block.begin(), block.end());
        head[dbf::kOffsetEncrypted] = 0x01;
    } else {
        head.resize(head.size() - TableCipher::kHeaderBlockSize);
        head[dbf::kOffsetEncrypted] = 0x00;
    }
    if (head.size() > 0xFFFF) throw Error(ErrorKind::InvalidArgument, rep_->name_ + ": the header would be too long");
    head[8] = static_cast<unsigned char>(head.size() & 0xFF);
    head[9] = static_cast<unsigned char>(head.size() >> 8);

    const std::string dbfNew = table_rewrite::stagedPath(rep_->path_);
    std::vector<table_rewrite::Replacement> files;
    std::unique_ptr<MemoFile> newMemo;
    if (rep_->memo_) {
        const std::string memoPath = rep_->memo_->file().path();
        MemoFile::create(*rep_->fs_, table_rewrite::stagedPath(memoPath), rep_->memo_->blockSize());
        newMemo = std::make_unique<MemoFile>(rep_->fs_->open(table_rewrite::stagedPath(memoPath), OpenMode::ReadWrite),
                                             MemoFile::Format::Fpt);
        files.push_back({memoPath, table_rewrite::stagedPath(memoPath)});
    }
    files.push_back({rep_->path_, dbfNew});

    try {
        auto out = rep_->fs_->open(dbfNew, OpenMode::CreateTruncate);
        out->writeAt(0, head.data(), head.size());
        const std::size_t len = rep_->header_.recordLength;
        std::vector<unsigned char> batch;
        uint64_t offset = head.size();
        std::vector<unsigned char> rec;
        for (uint32_t r = 1; r <= rep_->count_; ++r) {
            loadRecord(r, rec);
            for (const auto& f : rep_->header_.fields) {
                if (!f.isMemoLike() || field_codec::isBlank(f, rec.data())) continue;
                const std::string plain = readMemo(f, rec.data(), r);
                const std::string stored = newCipher && !plain.empty() ? newCipher->sealMemo(plain) : plain;
                field_codec::setMemoBlock(f, rec.data(), newMemo->write(0, stored));
            }
            if (newCipher) newCipher->encryptRecord(r, rec.data() + 1, len - 1);
            batch.insert(batch.end(), rec.begin(), rec.end());
            if (batch.size() >= (1u << 20) || r == rep_->count_) {
                out->writeAt(offset, batch.data(), batch.size());
                offset += batch.size();
                batch.clear();
            }
        }
        const unsigned char eof = dbf::kEofMarker;
        out->writeAt(offset, &eof, 1);
        out->sync();
        if (newMemo) newMemo->sync();
    } catch (...) {
        newMemo.reset();
        for (const auto& f : files) rep_->fs_->remove(f.staged);
        throw;
    }
    newMemo.reset();
    // The new index is built beside the new table with the new cipher (or
    // none) and swapped in with it, so an encrypted table's keys are never
    // left readable in a plain index, whatever moment the program stops.
    const std::vector<IndexTagDefinition> tags =
        rep_->index_ ? rep_->index_->tagDefinitions() : std::vector<IndexTagDefinition>{};
    if (!tags.empty()) {
        const std::string cdxPath = rep_->index_->path();
        const std::string staged = table_rewrite::stagedPath(cdxPath);
        try {
            auto built = TableIndex::build(rep_->fs_->open(staged, OpenMode::CreateTruncate), rep_->header_.fields,
                                           *rep_->codePage_, newCipher, tags, physicalScan(), this);
            built->sync();
        } catch (...) {
            for (const auto& f : files) rep_->fs_->remove(f.staged);
            if (rep_->fs_->exists(staged)) rep_->fs_->remove(staged);
            throw;
        }
        files.insert(files.end() - 1, {cdxPath, staged});  // the DBF stays last
    }
    closeIndex();
    table_rewrite::commit(*rep_->fs_, rep_->folder_, rep_->path_, files);
    reopenAfterRewrite();
}

void Table::reopenAfterRewrite() {
    const std::string password = rep_->password_;
    close();
    rep_->password_ = password;
    openFiles();
}

}  // namespace vv::db
