#pragma once
// The dialects' words put into the store's SQL (see Sql.h).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Server {

std::string Put_Dialect(std::string_view sql,
                        const std::vector<std::pair<std::string_view, std::string_view>>& words);

} // namespace Server
