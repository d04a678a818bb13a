/*
 * Translates between the header bytes of a DBF file and a Layout, which holds the field
 * definitions and the handles that say where each field lies in a record. Parsing checks lengths
 * and counts against the header and file size before accepting the layout. Building goes the other
 * way: it normalizes the requested fields, assigns offsets and writes the descriptors. Both walk
 * the fields with a running offset and keep defs and handles in step, index for index. The
 * stamping calls set the update date and row count in place.
 */
#include "platform/dbf/layout.h"

#include <fmt/format.h>

#include <cstring>
#include <ctime>

namespace vok::dbf::detail {
namespace {

// char may be signed, so each byte goes through unsigned char first; otherwise 0x80 would spread
// ones over the higher bits.
uint16_t read_u16(const char* p) {
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

uint32_t read_u32(const char* p) {
  return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) | (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}

void write_u16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

void write_u32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool known_type(char t) {
  switch (t) {
    case 'C': case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'B': case 'I':
    case 'Y': case 'T': case '0': case 'V': case 'Q': case 'W': case 'P': case '@': case '+': case 'O':
      return true;
    default:
      return false;
  }
}

std::string upper_name(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A damaged descriptor can hold a control byte, so anything outside visible ASCII is shown in hex,
// such as 0x07.
std::string printable_type(char t) {
  const auto b = static_cast<unsigned char>(t);
  return b >= 0x21 && b < 0x7F ? fmt::format("'{}'", t) : fmt::format("0x{:02X}", b);
}

}  // namespace

bool is_foxpro_version(uint8_t version) { return version == 0x30 || version == 0x31 || version == 0x32; }

bool is_binary_type(char type, uint16_t length) {
  switch (type) {
    case 'I': case 'B': case 'Y': case 'T': case '0': case '@': case '+': case 'O':
      return true;
    case 'M': case 'G': case 'W':
      // These block numbers are binary when 4 bytes wide; the wider dBASE form holds them as text
      // digits.
      return length == 4;
    default:
      return false;
  }
}

Layout parse_header(const std::filesystem::path& path, std::string_view bytes, uint64_t file_size) {
  if (file_size < kHeaderPrefix || bytes.size() < kHeaderPrefix)
    throw TableError(path, fmt::format("el archivo es demasiado corto para la cabecera de una tabla ({} bytes)", file_size));
  const char* h = bytes.data();
  Layout L;
  L.version = static_cast<uint8_t>(h[0]);
  L.format = is_foxpro_version(L.version) ? Format::FoxPro : Format::DBase3;
  // The year byte counts from 1900, so 124 is 2024. An impossible month or day gives the empty
  // date, not an error.
  L.last_update = Date::from_ymd(1900 + static_cast<unsigned char>(h[1]), static_cast<unsigned char>(h[2]),
                                 static_cast<unsigned char>(h[3]));
  L.record_count = read_u32(h + 4);
  L.header_length = read_u16(h + 8);
  L.record_length = read_u16(h + 10);
  L.codepage_mark = static_cast<uint8_t>(h[29]);
  L.codepage = codepage_from_mark(L.codepage_mark);

  if (L.header_length < kHeaderPrefix + 1)
    throw TableError(path, fmt::format("la cabecera mide {} bytes, menos de lo necesario", L.header_length));
  if (L.header_length > file_size)
    throw TableError(path, fmt::format("la cabecera mide {} bytes y pasa del final del archivo ({} bytes)",
                                       L.header_length, file_size));
  // The file itself is long enough here, so the caller passed too few bytes. The descriptor loop
  // indexes up to header_length and relies on this check.
  if (bytes.size() < L.header_length) throw TableError(path, "no se pudo leer la cabecera completa");
  if (L.record_length == 0) throw TableError(path, "la longitud de registro es 0");

  // Byte 0 of a record is the delete flag, so fields of 6, 2 and 8 bytes start at 1, 7 and 9.
  uint32_t offset = 1;
  int null_bits = 0;
  size_t pos = kHeaderPrefix;
  int index = 0;
  for (;; pos += kDescriptorSize, ++index) {
    if (pos >= L.header_length) break;  // some writers end the descriptors at the header's end
    // 0x0D closes the descriptor list; whatever follows it in the header, such as the FoxPro
    // backlink, is not read.
    if (h[pos] == 0x0D) break;
    if (pos + kDescriptorSize > L.header_length)
      throw TableError(path, fmt::format("la descripción del campo {} pasa del final de la cabecera ({} bytes)", index + 1,
                                         L.header_length));
    const char* d = h + pos;
    // The name slot has 11 bytes padded with zeros; the limit stops the count when no zero is
    // found.
    size_t name_len = 0;
    while (name_len < 11 && d[name_len] != '\0') ++name_len;
    std::string name = upper_name(std::string_view(d, name_len));
    const char t = d[11];
    const uint16_t length = static_cast<unsigned char>(d[16]);
    const uint8_t decimals = static_cast<uint8_t>(d[17]);
    const uint8_t flags = static_cast<uint8_t>(d[18]);
    if (name.empty()) throw TableError(path, fmt::format("el campo {} no tiene nombre", index + 1));
    if (!known_type(t))
      throw TableError(path, fmt::format("el campo {} tiene el tipo desconocido {}", name, printable_type(t)));
    if (length == 0) throw TableError(path, fmt::format("el campo {} tiene longitud 0", name));
    Field f;
    f.offset = offset;
    f.length = length;
    f.decimals = decimals;
    f.type = t;
    offset += length;
    if (t == '0' && (flags & 0x01)) {
      // The system field takes room in the record, so offset has already moved past it, but it
      // stays out of defs, handles and the field numbering.
      L.null_flags = f;
      continue;
    }
    if (L.defs.size() >= 255) throw TableError(path, "la tabla tiene más de 255 campos");
    FieldDef def{name, t, length, decimals, (flags & 0x02) != 0};
    // Bits are numbered over the nullable fields, not over all fields: if only the first and third
    // are nullable, they get bits 0 and 1.
    if (def.nullable) f.null_bit = static_cast<int16_t>(null_bits++);
    if (t == 'V' || t == 'Q') ++null_bits;  // variable-length fields keep a length bit too
    f.index = static_cast<uint16_t>(L.defs.size());
    L.defs.push_back(std::move(def));
    L.handles.push_back(f);
  }
  // A record may be longer than its fields, but not shorter, or reading the last field would run
  // into the next record.
  if (offset > L.record_length)
    throw TableError(path, fmt::format("los campos ocupan {} bytes pero un registro tiene {}", offset, L.record_length));
  // Each byte holds 8 marks, so 9 bits need a flags field of at least 2 bytes.
  if (null_bits > 0 && (!L.null_flags || L.null_flags->length * 8 < null_bits))
    throw TableError(path, "falta el campo de marcas de valores nulos o es demasiado corto");
  // Computed in 64 bits because rows times record length can pass 32. With a 129-byte header, 1000
  // records of 50 bytes need 50129; a longer file is accepted.
  const uint64_t needed = static_cast<uint64_t>(L.header_length) + static_cast<uint64_t>(L.record_count) * L.record_length;
  if (needed > file_size)
    throw TableError(path, fmt::format("la cabecera cuenta {} registros, que ocupan {} bytes, pero el archivo tiene {}",
                                       L.record_count, needed, file_size));
  return L;
}

// Returns the header of a table with no rows and fills L to match it. A throw can leave L half
// filled, so use it only after a normal return.
std::string build_header(const std::filesystem::path& path, const std::vector<FieldDef>& fields, Format format,
                         uint8_t version, Codepage codepage, Layout& L) {
  if (fields.empty()) throw TableError(path, "una tabla necesita al menos un campo");
  if (fields.size() > 255) throw TableError(path, "una tabla no puede tener más de 255 campos");
  L = Layout{};
  L.version = version;
  L.format = format;
  L.codepage = codepage;
  L.codepage_mark = mark_from_codepage(codepage);

  const bool fox = format == Format::FoxPro;
  int null_bits = 0;
  std::vector<FieldDef> defs;
  for (const FieldDef& in : fields) {
    FieldDef d = in;
    d.name = upper_name(d.name);
    if (d.name.empty() || d.name.size() > 10)
      throw TableError(path, fmt::format("el nombre de campo \"{}\" debe tener de 1 a 10 caracteres", in.name));
    // Names are upper-case by now, so "Ano" and "ANO" collide here.
    for (const FieldDef& prior : defs)
      if (prior.name == d.name) throw TableError(path, fmt::format("el campo {} figura dos veces", d.name));
    if (!known_type(d.type) || d.type == '0')
      throw TableError(path, fmt::format("el campo {} tiene el tipo desconocido {}", d.name, printable_type(d.type)));
    // These types have one fixed width, so the length asked for is replaced, not refused.
    switch (d.type) {
      case 'D': d.length = 8; break;
      case 'L': d.length = 1; break;
      case 'I': d.length = 4; break;
      case 'B': case 'Y': case 'T': d.length = 8; break;
      default: break;
    }
    // The descriptor keeps the length in a single byte, hence 255.
    if (d.length == 0 || d.length > 255)
      throw TableError(path, fmt::format("el campo {} debe tener de 1 a 255 bytes de ancho", d.name));
    if (d.decimals > 0 && d.type != 'N' && d.type != 'F' && d.type != 'B') d.decimals = 0;
    // Only FoxPro tables get a flags field, so elsewhere the request for a nullable field is
    // dropped without an error.
    if (!fox) d.nullable = false;
    if (d.nullable) ++null_bits;
    defs.push_back(std::move(d));
  }
  const bool has_null_flags = null_bits > 0;
  const size_t descriptors = defs.size() + (has_null_flags ? 1 : 0);
  const size_t header_len = kHeaderPrefix + descriptors * kDescriptorSize + 1 + (fox ? kBacklinkSize : 0);
  // Starting from zeros pads the names, ends a 10-character one inside its slot and leaves the
  // backlink empty.
  std::string h(header_len, '\0');
  h[0] = static_cast<char>(version);
  h[29] = static_cast<char>(L.codepage_mark);

  uint32_t offset = 1;
  int bit = 0;
  auto put = [&](size_t i, const std::string& name, char type, uint16_t len, uint8_t dec, uint8_t flags) {
    char* d = h.data() + kHeaderPrefix + i * kDescriptorSize;
    std::memcpy(d, name.data(), name.size());
    d[11] = type;
    // FoxPro descriptors also record the field's offset; parse_header() doesn't read it and adds
    // up the lengths instead.
    if (fox) write_u32(d + 12, offset);
    d[16] = static_cast<char>(len);
    d[17] = static_cast<char>(dec);
    d[18] = static_cast<char>(flags);
  };
  for (size_t i = 0; i < defs.size(); ++i) {
    const FieldDef& d = defs[i];
    put(i, d.name, d.type, d.length, d.decimals, d.nullable ? 0x02 : 0);
    Field f{static_cast<uint16_t>(i), offset, d.length, d.decimals, d.type, static_cast<int16_t>(d.nullable ? bit++ : -1)};
    L.handles.push_back(f);
    offset += d.length;
  }
  if (has_null_flags) {
    // Rounds up to whole bytes: 8 nullable fields need 1 byte, 9 need 2.
    const auto len = static_cast<uint16_t>((null_bits + 7) / 8);
    // Bit 0x01 is what parse_header() looks for to take this as the flags field. It goes last, so
    // the user fields' offsets don't depend on it.
    put(defs.size(), "_NullFlags", '0', len, 0, 0x01 | 0x04);
    L.null_flags = Field{0, offset, len, 0, '0', -1};
    offset += len;
  }
  h[kHeaderPrefix + descriptors * kDescriptorSize] = 0x0D;
  // The header holds the record length in 16 bits; the sum is kept in 32, so an excess shows here
  // before the cast could wrap it.
  if (offset > 0xFFFF) throw TableError(path, "el registro tendría más de 65535 bytes");
  L.header_length = static_cast<uint32_t>(header_len);
  L.record_length = static_cast<uint16_t>(offset);
  write_u16(h.data() + 8, static_cast<uint16_t>(header_len));
  write_u16(h.data() + 10, L.record_length);
  L.defs = std::move(defs);
  // Sets today's date and a count of 0; last_update is then decoded from those bytes, just as
  // parse_header() would do it.
  stamp_header(h, 0);
  L.last_update = Date::from_ymd(1900 + static_cast<unsigned char>(h[1]), static_cast<unsigned char>(h[2]),
                                 static_cast<unsigned char>(h[3]));
  return h;
}

// Touches only bytes 1 to 7, so the first 8 bytes of a header are enough to update date and count.
// tm_year already counts from 1900 as the file does, while tm_mon starts at 0 and needs the 1.
void stamp_count(char* header_prefix, uint32_t record_count) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  header_prefix[1] = static_cast<char>(tm.tm_year % 256);
  header_prefix[2] = static_cast<char>(tm.tm_mon + 1);
  header_prefix[3] = static_cast<char>(tm.tm_mday);
  write_u32(header_prefix + 4, record_count);
}

void stamp_header(std::string& header, uint32_t record_count) { stamp_count(header.data(), record_count); }

}  // namespace vok::dbf::detail
