// vok-rule-table: checks a counting-rule table and embeds it in the program.
//
//   vok-rule-table TABLE.rules OUT.cpp OUT.h NAME [SHARED.rules]
//
// With SHARED.rules, the table is read with the bands and lists of that table of directives.
// A table that does not parse stops the build with "<file>:<line>: <what is wrong>".
// OUT.h declares vok::talvero::rule_tables::NAME, the table's text; OUT.cpp defines it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "talvero/records/rule_table.h"

namespace {

bool read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: can't be read\n", path.c_str());
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: vok-rule-table TABLE.rules OUT.cpp OUT.h NAME [SHARED.rules]\n");
    return 2;
  }
  const std::string source = argv[1], name = argv[4];
  std::string text, shared_text;
  if (!read(source, text) || (argc == 6 && !read(argv[5], shared_text))) return 1;
  try {
    const vok::talvero::RuleTable shared =
        argc == 6 ? vok::talvero::RuleTable::parse(argv[5], shared_text) : vok::talvero::RuleTable{};
    vok::talvero::RuleTable::parse(source, text, shared);
  } catch (const vok::talvero::RuleTableError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (text.find(")vokrules\"") != std::string::npos) {
    std::fprintf(stderr, "%s: the text can't hold )vokrules\"\n", source.c_str());
    return 1;
  }
  std::ostringstream cpp, header;
  header << "#pragma once\n// The rule table " << name << ", embedded from " << source.substr(source.rfind('/') + 1)
         << ".\n#include <string_view>\nnamespace vok::talvero::rule_tables {\nextern const std::string_view " << name
         << ";\ninline constexpr std::string_view " << name << "_name = \"" << source.substr(source.rfind('/') + 1)
         << "\";\n}\n";
  cpp << "#include <string_view>\nnamespace vok::talvero::rule_tables {\nextern const std::string_view " << name
      << " = R\"vokrules(" << text << ")vokrules\";\n}\n";
  if (!write(argv[2], cpp.str()) || !write(argv[3], header.str())) {
    std::fprintf(stderr, "can't write the embedded table of %s\n", source.c_str());
    return 1;
  }
  return 0;
}
