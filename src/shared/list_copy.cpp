#include "shared/list_copy.h"

#include "data/catalogue.h"

namespace vv::shared {

std::unique_ptr<db::Table> openListCopy(const db::Table& shown) {
    auto copy = db::Table::open(shown.folder(), shown.name());
    if (copy->isEncrypted()) copy->enableEncryption(data::kTablePassword);
    copy->setShowsDeleted(shown.showsDeleted());
    if (!shown.indexName().empty()) copy->setIndexName(shown.indexName());
    copy->setFilter(shown.filter());
    return copy;
}

}  // namespace vv::shared
