/*
 * Opens a new table object on the shown table's folder and name, copying its deleted switch, its
 * tag when it has one, and its filter.
 */
#include "shared/list_copy.h"

#include "data/open_table.h"

namespace vv::shared {

std::unique_ptr<db::Table> openListCopy(const db::Table& shown) {
    auto copy = data::openTable(shown.folder(), shown.name());
    copy->setShowsDeleted(shown.showsDeleted());
    if (!shown.indexName().empty()) copy->setIndexName(shown.indexName());
    copy->setFilter(shown.filter());
    return copy;
}

}  // namespace vv::shared
