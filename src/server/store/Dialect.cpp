/*
 * Copies SQL in one pass from left to right, replacing the listed words. Text put in is not
 * searched again, and a brace that starts no listed word is copied as it stands.
 */
#include "server/store/Dialect.h"

namespace Server {

std::string Put_Dialect(std::string_view sql,
                        const std::vector<std::pair<std::string_view, std::string_view>>& words) {
    std::string out;
    std::size_t at = 0;
    while (at < sql.size()) {
        bool put = false;
        if (sql[at] == '{')
            for (const auto& [word, with] : words)
                if (sql.substr(at, word.size()) == word) {
                    out += with;
                    at += word.size();
                    put = true;
                    break;
                }
        if (!put) out += sql[at++];
    }
    return out;
}

} // namespace Server
