#pragma once
#include <string>
#include <string_view>

namespace velt {

// Match key for Russian text: case folded (Latin and Cyrillic), ё read as е,
// blanks and punctuation before digits, digits before Latin, Latin before Cyrillic.
// Filters compare these keys; lists sort by sortKey.
std::string collationKey(std::string_view utf8);
void appendCollationKey(std::string_view utf8, std::string& out);

// Sort keys in the order of the server's `order by`: the database is created with the ICU
// Russian collation, and the same library orders the client's lists, so a title click and
// the server agree on case, ё, digits, blanks, punctuation and Latin among Cyrillic. Equal
// keys are equal under the collation; the server then orders by the bytes, and so must the
// caller. A maker reuses its buffers from one key to the next.
class SortKeyMaker {
public:
    void append(std::string_view utf8, std::string& out);

private:
    std::u16string utf16_;
    std::string key_;
};
std::string sortKey(std::string_view utf8);

// The server's order of two texts, ties broken by the raw bytes as the server does.
int collate(std::string_view a, std::string_view b);

} // namespace velt
