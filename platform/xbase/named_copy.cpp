/*
 * Field pairs are resolved once, when a NamedCopy is built, so copying a row looks up no names.
 * Rows and buffers given to copy() must therefore have the layouts of the two tables it was built
 * from.
 */
#include "platform/xbase/named_copy.h"

#include "platform/dbf/compare.h"

namespace vok::xbase {
namespace {

bool numeric(char type) {
  return type == dbf::type::Numeric || type == dbf::type::Float || type == dbf::type::Integer ||
         type == dbf::type::Double || type == dbf::type::Currency;
}

}  // namespace

NamedCopy::NamedCopy(const dbf::Table& source, const dbf::Table& dest)
    : NamedCopy(source, dest, [](std::string_view name) { return std::optional<std::string>(name); }) {}

NamedCopy::NamedCopy(const dbf::Table& source, const dbf::Table& dest,
                     const std::function<std::optional<std::string>(std::string_view)>& rename) {
  for (size_t i = 0; i < dest.fields().size(); ++i) {
    const std::optional<std::string> name = rename(dest.fields()[i].name);
    if (!name) continue;
    if (const std::optional<dbf::Field> from = source.find_field(*name)) moves_.push_back({*from, dest.field(i)});
  }
}

void NamedCopy::copy(const dbf::Row& row, dbf::RecordBuffer& out) const {
  for (const Move& m : moves_) {
    // Decimals count too: N 8,2 into N 8,0 is not copied raw but goes through the number branch
    // below.
    if (m.from.type == m.to.type && m.from.length == m.to.length && m.from.decimals == m.to.decimals) {
      out.set_raw(m.to, row.raw(m.from));
    } else if (m.from.type == dbf::type::Character && m.to.type == dbf::type::Character) {
      out.set_text(m.to, dbf::trim_right(row.text(m.from)));
    } else if (numeric(m.from.type) && numeric(m.to.type)) {
      // Between two N fields a blank stays blank instead of passing through number(): five spaces
      // going into a width of 8 become eight spaces.
      if (m.from.type == dbf::type::Numeric && m.to.type == dbf::type::Numeric && dbf::is_blank(row.raw(m.from))) {
        out.set_raw(m.to, std::string(m.to.length, ' '));
      } else {
        out.set_number(m.to, row.number(m.from));
      }
    }
  }
}

}  // namespace vok::xbase
