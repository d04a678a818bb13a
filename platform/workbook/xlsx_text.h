#pragma once
// Texts as a workbook file keeps them: in string items (a shared string or a cell's inline
// string), with the characters XML can't hold written as "_xHHHH_".

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vok::workbook {

// The text of string item `item` (<si> or <is>): its <t>, or the <t> of each of its
// formatted runs one after the other, phonetic guides left out; escapes decoded.
std::string string_item_text(const pugi::xml_node& item);

// `text` with each "_xHHHH_" (four hex digits, a UTF-16 unit; a surrogate pair takes two)
// replaced by its character in UTF-8; "_x005F_" is the underscore of a literal "_x...".
std::string decoded_text(std::string_view text);

}  // namespace vok::workbook
