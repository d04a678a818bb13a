// vok-rule-table: checks a counting-rule table and embeds it in the program.
//
//   vok-rule-table TABLE.rules OUT.cpp OUT.h NAME
//
// A table that does not parse stops the build with "<file>:<line>: <what is wrong>".
// OUT.h declares vok::talvero::rule_tables::NAME, the table's text; OUT.cpp defines it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "talvero/records/rule_table.h"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vok-rule-table TABLE.rules OUT.cpp OUT.h NAME\n");
    return 2;
  }
  const std::string source = argv[1], name = argv[4];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: can't be read\n", source.c_str());
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  try {
    vok::talvero::RuleTable::parse(source, text);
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
