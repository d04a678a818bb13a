/*
 * Opens, reads, changes and rewrites tables of fixed-length records, finding record recno at
 * header_length + recno * record_length. Row decodes fields from a read-only map of the file,
 * while RecordBuffer builds record bytes that the write methods send through the descriptor at the
 * same offsets. New rows go after the counted ones and join the table when the header's count is
 * written: at once for append, at commit_staged for staged rows. Changes of structure, pack and
 * zap write a whole new file through AtomicFile and reopen it. Record numbers start at 0 in the
 * code and at 1 in messages.
 */
#include "platform/dbf/table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "platform/dbf/atomic_file.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/layout.h"
#include "platform/dbf/numeric.h"
#include "platform/files/advisory_lock.h"
#include "platform/files/file_error.h"

namespace vok::dbf {
namespace fs = std::filesystem;
using detail::Layout;

TableError::TableError(const fs::path& path, const std::string& what)
    : std::runtime_error(path.string() + ": " + what), path_(path), reason_(what) {}

namespace {

// Reads errno when called, so nothing that could change it may run between the failed call and
// this one.
std::string errno_text() { return files::error_text(errno); }

using detail::pread_all;
using detail::pwrite_all;
using detail::reserve_space;
using detail::start_writeback;

// Runs of rows at least this long are sent to the disk as soon as they are written.
constexpr size_t kWritebackRun = size_t{1} << 20;

// memcpy because a field can start at any offset of a record, where reading through a cast pointer
// could be misaligned. The bytes are taken in the machine's own order.
int32_t read_i32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

int64_t read_i64(const char* p) {
  int64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

double read_f64(const char* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// A record of spaces with binary fields and null flags zeroed.
std::string blank_bytes(const Layout& L) {
  // Byte 0 is the delete flag, and the space left there marks the record as live.
  std::string bytes(L.record_length, ' ');
  for (const Field& f : L.handles)
    if (detail::is_binary_type(f.type, f.length)) std::memset(bytes.data() + f.offset, 0, f.length);
  // Zero bits mean that no field is null.
  if (L.null_flags) std::memset(bytes.data() + L.null_flags->offset, 0, L.null_flags->length);
  return bytes;
}

// Swaps the extension: clientes.dbf gives clientes.bak beside it.
fs::path backup_path(const fs::path& path) {
  fs::path b = path;
  b.replace_extension(".bak");
  return b;
}

}  // namespace

// ---------------------------------------------------------------- Row

double Row::number(const Field& f) const {
  const char* p = data_ + f.offset;
  switch (f.type) {
    case type::Integer: return read_i32(p);
    case type::Double: return read_f64(p);
    // Currency is a whole count of ten-thousandths: a stored 123456 reads as 12.3456.
    case type::Currency: return static_cast<double>(read_i64(p)) / 10000.0;
    default: return parse_number({p, f.length});
  }
}

// Every branch drops the fraction toward zero: a stored currency of -19999 gives -1, and the text
// 12.90 gives 12.
int64_t Row::integer_of_other_type(const Field& f) const {
  const char* p = data_ + f.offset;
  switch (f.type) {
    case type::Integer: return read_i32(p);
    case type::Double: return static_cast<int64_t>(read_f64(p));
    case type::Currency: return read_i64(p) / 10000;
    default: return parse_integer({p, f.length});
  }
}

Date Row::date(const Field& f) const { return Date::from_dtos({data_ + f.offset, f.length}); }

// Anything but these four letters reads as false, so a blank or undecided field can't be told from
// F here.
bool Row::logical(const Field& f) const {
  const char c = data_[f.offset];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// A negative null_bit marks a field that can't be null. Otherwise bit 10, say, is found in byte 10
// / 8 = 1 of the flags, at position 10 % 8 = 2.
bool Row::is_null(const Field& f, const std::optional<Field>& null_flags) const {
  if (f.null_bit < 0 || !null_flags) return false;
  const auto byte = static_cast<unsigned char>(data_[null_flags->offset + static_cast<uint32_t>(f.null_bit / 8)]);
  return (byte >> (f.null_bit % 8)) & 1;
}

// ---------------------------------------------------------------- RecordBuffer

void RecordBuffer::set_text(const Field& f, std::string_view bytes) {
  char* p = bytes_.data() + f.offset;
  const size_t n = bytes.size() < f.length ? bytes.size() : f.length;
  std::memcpy(p, bytes.data(), n);
  std::memset(p + n, ' ', f.length - n);
}

void RecordBuffer::set_number(const Field& f, double value) {
  char* p = bytes_.data() + f.offset;
  switch (f.type) {
    case type::Integer: {
      // The cast drops the fraction: 2.9 is stored as 2.
      const auto v = static_cast<int32_t>(value);
      std::memcpy(p, &v, 4);
      return;
    }
    case type::Double: std::memcpy(p, &value, 8); return;
    case type::Currency: {
      // The half is added on the value's own side, so the cast rounds to the nearest unit for both
      // signs: -1.5 becomes -15000.5 and is cut to -15000.
      const auto v = static_cast<int64_t>(value * 10000.0 + (value < 0 ? -0.5 : 0.5));
      std::memcpy(p, &v, 8);
      return;
    }
    default: format_number(value, f.length, f.decimals, p);
  }
}

void RecordBuffer::set_integer(const Field& f, int64_t value) {
  if (f.type == type::Currency) {
    // Scaled in integers, since a double can't hold every whole number past 2^53. 7 is stored as
    // 70000.
    const int64_t v = value * 10000;
    std::memcpy(bytes_.data() + f.offset, &v, 8);
    return;
  }
  // Whole numbers of a field without decimals, as format_number lays them out, without going
  // through floating point: result tables set several such fields on millions of rows.
  constexpr int64_t kPlain = 1000000000;
  if ((f.type == type::Numeric || f.type == type::Float) && f.decimals == 0 && value > -kPlain && value < kPlain) {
    format_scaled(static_cast<uint64_t>(value < 0 ? -value : value), value < 0, f.length, 0, bytes_.data() + f.offset);
    return;
  }
  set_number(f, static_cast<double>(value));
}

void RecordBuffer::set_date(const Field& f, Date d) { set_text(f, d.dtos()); }

void RecordBuffer::set_logical(const Field& f, bool value) { set_text(f, value ? "T" : "F"); }

// Unlike set_text this adds no padding: bytes shorter than the field leave its tail as it was.
void RecordBuffer::set_raw(const Field& f, std::string_view bytes) {
  const size_t n = bytes.size() < f.length ? bytes.size() : f.length;
  std::memcpy(bytes_.data() + f.offset, bytes.data(), n);
}

// Marking null also blanks the value, even in a field without a null bit. Clearing null changes
// the bit alone, so a field that was null needs both its setter and set_null with false, as the
// setters leave the bit set.
void RecordBuffer::set_null(const Field& f, const std::optional<Field>& null_flags, bool is_null) {
  if (is_null) std::memset(bytes_.data() + f.offset, detail::is_binary_type(f.type, f.length) ? 0 : ' ', f.length);
  if (f.null_bit < 0 || !null_flags) return;
  char& byte = bytes_[null_flags->offset + static_cast<uint32_t>(f.null_bit / 8)];
  // Bit 10 gives mask 1 << 2 = 4 in byte 1; the other fields' bits in that byte are kept.
  const auto mask = static_cast<unsigned char>(1u << (f.null_bit % 8));
  byte = static_cast<char>(is_null ? (static_cast<unsigned char>(byte) | mask) : (static_cast<unsigned char>(byte) & ~mask));
}

// ---------------------------------------------------------------- Table

struct Table::Impl {
  fs::path path;
  Access access = Access::ReadOnly;
  int fd = -1;
  Layout layout;
  // Read-only shared map of the file; remapped when rows are read past its end.
  mutable const char* map = nullptr;
  // The file's size at the last remap. Rows written later can lie past it, which record_address
  // notices.
  mutable size_t map_length = 0;
  uint32_t staged = 0;  // rows written past the counted ones, not yet committed
  bool to_disk = true;  // false for Durability::Never: no writeback started, nothing flushed

  // Closing writes nothing, so staged rows that were not committed stay outside the count and are
  // no part of the table.
  ~Impl() { close(); }

  // May be called again at no cost, as fd is left at -1 and map at null: the failure paths and
  // rewrite close by hand, and the destructor closes once more.
  void close() {
    unmap();
    if (fd >= 0) ::close(fd);  // also releases the advisory lock
    fd = -1;
  }

  // Addresses from record_address die here, and with them the views that rows_bytes returned.
  void unmap() const {
    if (map) ::munmap(const_cast<char*>(map), map_length);
    map = nullptr;
    map_length = 0;
  }

  uint64_t file_size() const {
    struct stat st{};
    if (::fstat(fd, &st) != 0) throw TableError(path, "no se puede leer el tamaño del archivo: " + errno_text());
    return static_cast<uint64_t>(st.st_size);
  }

  void remap() const {
    unmap();
    const uint64_t size = file_size();
    // mmap refuses a length of zero, so an empty file leaves map null and map_length 0.
    if (size == 0) return;
    // A shared map shows what pwrite puts in the file, so changed rows are read back without
    // mapping again.
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) throw TableError(path, "no se puede leer el archivo en memoria: " + errno_text());
    ::madvise(p, size, MADV_SEQUENTIAL);
    map = static_cast<const char*>(p);
    map_length = size;
  }

  const char* record_address(uint32_t recno) const {
    // Computed in 64 bits, as a large table passes 4 GiB. With a header of 97 bytes and records of
    // 20, recno 3 starts at 157 and needs the map to reach 177. Just the end of the file is
    // checked here, so callers that must stay within the counted records compare recno themselves.
    const uint64_t offset = layout.header_length + static_cast<uint64_t>(recno) * layout.record_length;
    // Appending makes the file outgrow the map, so map it again once; if the record still doesn't
    // fit, the file really ends before it.
    if (offset + layout.record_length > map_length) [[unlikely]] {
      remap();
      if (offset + layout.record_length > map_length)
        throw TableError(path, fmt::format("el registro {} está más allá del final del archivo", recno + 1));
    }
    return map + offset;
  }

  void require_writable() const {
    if (access == Access::ReadOnly) throw TableError(path, "la tabla está abierta solo para lectura");
  }
  void require_exclusive(const char* what) const {
    if (access != Access::Exclusive) throw TableError(path, std::string(what) + " necesita la tabla abierta en forma exclusiva");
  }

  // The records of `rows`, laid end to end, to follow the first `after` rows; throws when
  // `rows` is no whole number of records or the table can't hold them.
  uint32_t rows_to_add(std::string_view rows, uint64_t after) const {
    if (rows.size() % layout.record_length != 0)
      throw TableError(path, "se agregó un registro con la estructura de otra tabla");
    const uint64_t count = rows.size() / layout.record_length;
    // Record counts are 32 bits wide: after 4294967290 rows, 5 more are accepted and 6 are
    // refused.
    if (after + count > 0xFFFFFFFFull) throw TableError(path, "la tabla no admite más registros");
    return static_cast<uint32_t>(count);
  }
  std::string joined(const std::vector<RecordBuffer>& records) const {
    std::string block;
    block.reserve(records.size() * layout.record_length);
    for (const RecordBuffer& r : records) {
      // Checked record by record, because wrong lengths can add up to a right total: 19 and 21
      // bytes would pass as two records of 20.
      if (r.bytes().size() != layout.record_length)
        throw TableError(path, "se agregó un registro con la estructura de otra tabla");
      block += r.bytes();
    }
    return block;
  }

  // Puts layout.record_count in the file, so callers raise it in memory first. The prefix is read,
  // stamped and written back from byte 1 on, which leaves the version byte in the file alone.
  void write_count() {
    char prefix[8];
    pread_all(fd, path, prefix, sizeof prefix, 0);
    detail::stamp_count(prefix, layout.record_count);
    pwrite_all(fd, path, prefix + 1, 7, 1);
  }

  void open_file(const fs::path& p, Access a) {
    path = p;
    access = a;
    fd = ::open(p.c_str(), (a == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
      // Saved at once, since building the message could change errno.
      const int err = errno;
      throw TableError(p, err == ENOENT ? "la tabla no existe" : "no se puede abrir la tabla: " + files::error_text(err));
    }
    // The lock comes before the size and header are read, so that the count a writer starts from
    // is read under it. Read-only tables take no lock: they neither wait for writers nor hold them
    // off.
    if (a != Access::ReadOnly) {
      bool locked = false;
      try {
        locked = files::take_lock(fd, a == Access::Exclusive ? files::LockMode::Exclusive : files::LockMode::Shared, p);
      } catch (const files::FileError& e) {
        close();
        throw TableError(p, e.reason());
      }
      if (!locked) {
        close();
        throw TableError(p, std::string(a == Access::Exclusive ? kTableInUse : kTableHeldExclusively));
      }
    }
    const uint64_t size = file_size();
    // The format keeps the header length in 16 bits, so this much holds the longest header. A
    // shorter file is read whole, and parse_header judges it against the real size.
    std::string head(size < 65536 + 32 ? size : 65536 + 32, '\0');
    if (!head.empty()) pread_all(fd, p, head.data(), head.size(), 0);
    layout = detail::parse_header(p, head, size);
  }

  // Replaces the file by a rewritten one and reopens it with the same access.
  template <class Writer>
  void rewrite(const std::string& header, Writer&& write_rows,
               const std::optional<fs::path>& backup) {
    AtomicFile out(path);
    out.write(header);
    // write_rows reads the old rows through this still open table, so it has to run before close.
    // It returns how many rows it wrote, a number the header can't carry until now.
    const uint32_t count = write_rows(out);
    const char eof = detail::kEndOfFile;
    out.write(std::string_view(&eof, 1));
    std::string prefix = header.substr(0, 8);
    detail::stamp_count(prefix.data(), count);
    out.write_at(0, prefix);
    const Access a = access;
    const fs::path p = path;
    // The descriptor and the map belong to the file about to be replaced. Both go, and open_file
    // then locks the new file and parses its header, which renews layout and every handle in it.
    close();
    try {
      out.commit(backup);
    } catch (...) {
      // When the commit fails, the table is opened again before the error goes on, so the caller
      // still holds a usable object.
      open_file(p, a);
      throw;
    }
    open_file(p, a);
  }
};

// The constructor, moves and destructor are defined here because unique_ptr can destroy an Impl
// only where its type is complete.
Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table Table::open(const fs::path& path, Access access) {
  auto impl = std::make_unique<Impl>();
  impl->open_file(path, access);
  return Table(std::move(impl));
}

Table Table::create(const fs::path& path, const std::vector<FieldDef>& fields, const CreateOptions& options) {
  Layout layout;
  // Without an explicit byte the format chooses it: 0x30 for FoxPro, 0x03 for the rest.
  const uint8_t version = options.version_byte.value_or(options.format == Format::FoxPro ? 0x30 : 0x03);
  std::string header = detail::build_header(path, fields, options.format, version, options.codepage, layout);
  header.push_back(detail::kEndOfFile);
  detail::write_new_file(path, header, options.durability);
  Table table = open(path, Access::Exclusive);
  // Set after opening, because a newly opened table starts with to_disk true.
  table.set_durability(options.durability);
  return table;
}

const fs::path& Table::path() const { return impl_->path; }
Access Table::access() const { return impl_->access; }
Format Table::format() const { return impl_->layout.format; }
uint8_t Table::version_byte() const { return impl_->layout.version; }
Codepage Table::codepage() const { return impl_->layout.codepage; }
Date Table::last_update() const { return impl_->layout.last_update; }
uint32_t Table::record_count() const { return impl_->layout.record_count; }
uint16_t Table::record_length() const { return impl_->layout.record_length; }
uint32_t Table::header_length() const { return impl_->layout.header_length; }
const std::vector<FieldDef>& Table::fields() const { return impl_->layout.defs; }
const std::optional<Field>& Table::null_flags_field() const { return impl_->layout.null_flags; }

// Visits the rows anew on each call; nothing is cached.
uint32_t Table::live_count() const {
  uint32_t n = 0;
  scan([&](const Row&) { ++n; });
  return n;
}

// defs and handles share one order, so the position of the name gives its handle. The first match
// wins.
std::optional<Field> Table::find_field(std::string_view name) const {
  const auto& defs = impl_->layout.defs;
  for (size_t i = 0; i < defs.size(); ++i)
    if (same_field_name(defs[i].name, name)) return impl_->layout.handles[i];
  return std::nullopt;
}

Field Table::field(std::string_view name) const {
  if (auto f = find_field(name)) return *f;
  throw TableError(impl_->path, fmt::format("la tabla no tiene el campo {}", name));
}

Field Table::field(size_t index) const {
  if (index >= impl_->layout.handles.size())
    throw TableError(impl_->path, fmt::format("la tabla no tiene un campo número {}", index + 1));
  return impl_->layout.handles[index];
}

// recno isn't compared with the record count, just with the end of the file. The address behind
// the row holds until the next remap or close.
Row Table::row(uint32_t recno) const { return Row(impl_->record_address(recno), recno); }

std::string_view Table::rows_bytes(uint32_t first, uint32_t count) const {
  // Leaves before first + count - 1 can wrap below zero.
  if (count == 0) return {};
  const uint64_t length = static_cast<uint64_t>(count) * impl_->layout.record_length;
  // Maps through the last row first, so that the first row's address stays valid.
  impl_->record_address(first + count - 1);
  return {impl_->record_address(first), static_cast<size_t>(length)};
}

// Reads through the descriptor into the caller's buffer, which must hold count * record_length
// bytes. The map isn't touched, so rows and views already handed out stay good. The range isn't
// compared with the record count.
void Table::read_rows(uint32_t first, uint32_t count, char* out) const {
  const Layout& L = impl_->layout;
  const uint64_t offset = L.header_length + static_cast<uint64_t>(first) * L.record_length;
  pread_all(impl_->fd, impl_->path, out, static_cast<size_t>(count) * L.record_length, offset);
}

RecordBuffer Table::blank_record() const { return RecordBuffer(blank_bytes(impl_->layout)); }

// A copy, which outlives any remap. Staged rows can't be read this way, since recno must lie
// within the counted ones.
RecordBuffer Table::read_record(uint32_t recno) const {
  if (recno >= record_count()) throw TableError(impl_->path, fmt::format("no existe el registro {}", recno + 1));
  return RecordBuffer(std::string(impl_->record_address(recno), impl_->layout.record_length));
}

uint32_t Table::append(const RecordBuffer& record) {
  // append_rows takes any whole number of records, even none, so the length of exactly one is
  // checked here; the number returned depends on it.
  if (record.bytes().size() != impl_->layout.record_length)
    throw TableError(impl_->path, "se agregó un registro con la estructura de otra tabla");
  append_rows(record.bytes());
  return record_count() - 1;
}

void Table::append_all(const std::vector<RecordBuffer>& records) { append_rows(impl_->joined(records)); }

void Table::append_rows(std::string_view rows) {
  impl_->require_writable();
  Layout& L = impl_->layout;
  const uint32_t count = impl_->rows_to_add(rows, L.record_count);
  if (count == 0) return;
  // The first byte after the counted rows, where the old end-of-file mark sits and gets
  // overwritten. Staged rows start at this same place, so append only while nothing is staged.
  const uint64_t offset = L.header_length + static_cast<uint64_t>(L.record_count) * L.record_length;
  // Rows first, the header's count last: an interruption leaves the old count, whose rows are intact.
  pwrite_all(impl_->fd, impl_->path, rows.data(), rows.size(), offset);
  const char eof = detail::kEndOfFile;
  pwrite_all(impl_->fd, impl_->path, &eof, 1, offset + rows.size());
  if (rows.size() >= kWritebackRun && impl_->to_disk) start_writeback(impl_->fd, rows.size(), offset);
  // Raised after the writes succeed: if one throws, the count in memory still agrees with the
  // header.
  L.record_count += count;
  impl_->write_count();
}

void Table::stage(const std::vector<RecordBuffer>& records) { stage_rows(impl_->joined(records)); }

// Makes the staged rows part of the table. With 100 counted and 40 staged, the end-of-file mark
// goes where row 140 would start and the count becomes 140. The whole staged number is taken over,
// so rows set aside by reserve_staged must have been filled by write_staged before this call.
void Table::commit_staged() {
  impl_->require_writable();
  Layout& L = impl_->layout;
  const char eof = detail::kEndOfFile;
  pwrite_all(impl_->fd, impl_->path, &eof, 1,
             L.header_length + (static_cast<uint64_t>(L.record_count) + impl_->staged) * L.record_length);
  // The rows reach the disk before the count that makes them part of the table.
  if (impl_->to_disk && ::fdatasync(impl_->fd) != 0) throw TableError(impl_->path, "no se pudo terminar de grabar en el disco: " + errno_text());
  L.record_count += impl_->staged;
  impl_->staged = 0;
  impl_->write_count();
  // The second sync puts the new count itself on the disk before the call returns.
  if (impl_->to_disk && ::fdatasync(impl_->fd) != 0) throw TableError(impl_->path, "no se pudo terminar de grabar en el disco: " + errno_text());
}

// Adds rows after the counted and the already staged ones, so repeated calls line up end to end.
// The header keeps its old count, and whoever opens the table meanwhile sees it without these
// rows. The first call overwrites the end-of-file mark, which commit_staged writes again.
void Table::stage_rows(std::string_view rows) {
  impl_->require_writable();
  Layout& L = impl_->layout;
  const uint64_t first = static_cast<uint64_t>(L.record_count) + impl_->staged;
  const uint32_t count = impl_->rows_to_add(rows, first);
  pwrite_all(impl_->fd, impl_->path, rows.data(), rows.size(), L.header_length + first * L.record_length);
  if (rows.size() >= kWritebackRun && impl_->to_disk)
    start_writeback(impl_->fd, rows.size(), L.header_length + first * L.record_length);
  impl_->staged += count;
}

uint32_t Table::staged_count() const { return impl_->staged; }

// The other way to stage: the number of rows is fixed first, then write_staged fills them by
// position. The rows count as staged from here on, before their bytes are written.
void Table::reserve_staged(uint32_t count) {
  impl_->require_writable();
  if (impl_->staged != 0) throw TableError(impl_->path, "ya hay filas preparadas");
  if (static_cast<uint64_t>(impl_->layout.record_count) + count > 0xFFFFFFFFull)
    throw TableError(impl_->path, "la tabla no admite más registros");
  impl_->staged = count;
  // The staged rows and the end-of-file byte after them.
  const Layout& L = impl_->layout;
  reserve_space(impl_->fd, static_cast<size_t>(count) * L.record_length + 1,
                L.header_length + static_cast<uint64_t>(L.record_count) * L.record_length);
}

// first counts from the first staged row, not from the start of the table. With 40 reserved, 10
// rows at 30 fit and 11 are refused. No member changes, so the pieces may come in any order.
void Table::write_staged(uint32_t first, std::string_view rows) {
  impl_->require_writable();
  const Layout& L = impl_->layout;
  const uint32_t count = impl_->rows_to_add(rows, first);
  if (static_cast<uint64_t>(first) + count > impl_->staged)
    throw TableError(impl_->path, fmt::format("no existe el registro preparado {}", static_cast<uint64_t>(first) + count));
  const uint64_t offset = L.header_length + (static_cast<uint64_t>(L.record_count) + first) * L.record_length;
  pwrite_all(impl_->fd, impl_->path, rows.data(), rows.size(), offset);
}

// For rows that write_staged has put in place, as it starts no writeback itself. The durable step
// remains the sync in commit_staged.
void Table::start_writeback_of_staged(uint32_t first, uint32_t count) const {
  if (!impl_->to_disk) return;
  const Layout& L = impl_->layout;
  const uint64_t offset = L.header_length + (static_cast<uint64_t>(L.record_count) + first) * L.record_length;
  start_writeback(impl_->fd, static_cast<size_t>(count) * L.record_length, offset);
}

void Table::write_record(uint32_t recno, const RecordBuffer& record) {
  impl_->require_writable();
  const Layout& L = impl_->layout;
  if (recno >= L.record_count) throw TableError(impl_->path, fmt::format("no existe el registro {}", recno + 1));
  if (record.bytes().size() != L.record_length)
    throw TableError(impl_->path, "se escribió un registro con la estructura de otra tabla");
  pwrite_all(impl_->fd, impl_->path, record.bytes().data(), L.record_length,
             L.header_length + static_cast<uint64_t>(recno) * L.record_length);
}

// Overwrites counted rows in place and can't lengthen the table: with 10 records, 3 rows from
// position 8 would end at 11 and are refused.
void Table::write_rows(uint32_t first, std::string_view rows) {
  impl_->require_writable();
  const Layout& L = impl_->layout;
  const uint32_t count = impl_->rows_to_add(rows, first);
  if (static_cast<uint64_t>(first) + count > L.record_count)
    throw TableError(impl_->path, fmt::format("no existe el registro {}", static_cast<uint64_t>(first) + count));
  pwrite_all(impl_->fd, impl_->path, rows.data(), rows.size(), L.header_length + static_cast<uint64_t>(first) * L.record_length);
}

// The callback gets a copy of the whole record, but just the bytes of f and the null flags go back
// to the file. Changes it makes to other fields are lost, and what another process wrote in those
// fields since the read is kept.
void Table::replace(uint32_t recno, const Field& f, const std::function<void(RecordBuffer&)>& change) {
  RecordBuffer r = read_record(recno);
  change(r);
  impl_->require_writable();
  const Layout& L = impl_->layout;
  const uint64_t base = L.header_length + static_cast<uint64_t>(recno) * L.record_length;
  pwrite_all(impl_->fd, impl_->path, r.bytes().data() + f.offset, f.length, base + f.offset);
  if (L.null_flags && f.null_bit >= 0)
    pwrite_all(impl_->fd, impl_->path, r.bytes().data() + L.null_flags->offset, L.null_flags->length,
               base + L.null_flags->offset);
}

// Writes the flag byte that opens the record; the data stays, so a deleted row can be recalled
// until pack drops it.
void Table::set_deleted(uint32_t recno, bool deleted) {
  impl_->require_writable();
  const Layout& L = impl_->layout;
  if (recno >= L.record_count) throw TableError(impl_->path, fmt::format("no existe el registro {}", recno + 1));
  const char flag = deleted ? '*' : ' ';
  pwrite_all(impl_->fd, impl_->path, &flag, 1, L.header_length + static_cast<uint64_t>(recno) * L.record_length);
}

namespace {

// The raw bytes, not a header built anew, so whatever Layout doesn't hold survives pack and zap.
std::string read_header(int fd, const fs::path& path, uint32_t length) {
  std::string h(length, '\0');
  pread_all(fd, path, h.data(), length, 0);
  return h;
}

}  // namespace

void Table::pack() {
  impl_->require_exclusive("compactar la tabla");
  const std::string header = read_header(impl_->fd, impl_->path, impl_->layout.header_length);
  const Layout layout = impl_->layout;
  impl_->rewrite(header, [&](AtomicFile& out) {
    uint32_t kept = 0;
    // Writes the rows that scan visits and counts them; rewrite stamps that number in the new
    // header.
    scan([&](const Row& r) {
      out.write({r.data(), layout.record_length});
      ++kept;
    });
    return kept;
  }, std::nullopt);
}

void Table::zap() {
  impl_->require_exclusive("vaciar la tabla");
  const std::string header = read_header(impl_->fd, impl_->path, impl_->layout.header_length);
  // With no rows written, the new file is the old header with a count of 0 and the end-of-file
  // mark: the fields stay.
  impl_->rewrite(header, [](AtomicFile&) { return 0u; }, std::nullopt);
}

namespace {

// How one field of a source layout lands in a destination layout.
struct FieldMove {
  Field from;
  Field to;
};

// Copies rows field by field (with null bits) into the destination layout. Fields that lie
// end to end in both layouts are copied as one run: a table of a hundred fields copied
// whole is a few copies per row, not a hundred.
class RowMapper {
 public:
  // Bytes are copied without conversion, so both sides of a move must have the same type. Of src
  // just the null flags are used, which is why copy_to can pass a Layout with nothing else filled
  // in.
  RowMapper(const Layout& src, const Layout& dst, std::vector<FieldMove> moves, std::string blank)
      : dst_(dst), blank_(std::move(blank)), out_(blank_) {
    for (const FieldMove& m : moves) {
      // These need a look at the null bit in every row, so they can't join a run.
      if (m.from.null_bit >= 0 && src.null_flags) {
        nullable_.push_back(m);
        continue;
      }
      const uint32_t length = std::min(m.to.length, m.from.length);
      // Fields at 1 (10 bytes) and 11 (5 bytes) in both layouts become one run of 15 from 1. If
      // the first is cut to 8, its run ends at 9 in the source, not 11, and the second field
      // starts a new run.
      if (!runs_.empty() && runs_.back().from + runs_.back().length == m.from.offset &&
          runs_.back().to + runs_.back().length == m.to.offset) {
        runs_.back().length += length;
      } else {
        runs_.push_back({m.from.offset, m.to.offset, length});
      }
    }
    src_null_flags_ = src.null_flags;
  }

  // The row in the destination layout, with its delete flag.
  std::string_view map(const Row& r) {
    // Starting from the blank record clears the previous row's values and null bits, and leaves
    // fields without a source blank. The view returned is of out_, good until the next call.
    out_ = blank_;
    out_[0] = r.deleted() ? '*' : ' ';
    for (const Run& run : runs_) std::memcpy(out_.data() + run.to, r.data() + run.from, run.length);
    for (const FieldMove& m : nullable_) {
      const bool null = r.is_null(m.from, src_null_flags_);
      // A null value isn't copied: the field stays blank, which is all that remains of the null
      // when the destination has no bit for it.
      if (!null) std::memcpy(out_.data() + m.to.offset, r.data() + m.from.offset, std::min(m.to.length, m.from.length));
      if (null && m.to.null_bit >= 0 && dst_.null_flags)
        out_[dst_.null_flags->offset + static_cast<uint32_t>(m.to.null_bit / 8)] |= static_cast<char>(1 << (m.to.null_bit % 8));
    }
    return out_;
  }

 private:
  struct Run {
    uint32_t from, to, length;
  };

  // A reference, so the destination layout must outlive the mapper.
  const Layout& dst_;
  std::optional<Field> src_null_flags_;
  std::vector<Run> runs_;
  std::vector<FieldMove> nullable_;  // fields the source may mark null
  std::string blank_;
  std::string out_;
};

}  // namespace

// sources[i] is the old field that fills defs[i]. sources may be shorter than defs, and the fields
// left over stay blank in every row. Callers have already checked for exclusive access.
void Table::restructure(const std::vector<FieldDef>& defs, const std::vector<Field>& sources,
                        const StructureOptions& options) {
  // A copy, because rewrite replaces impl_->layout when it reopens the file.
  const Layout old = impl_->layout;
  Layout fresh;
  const std::string header = detail::build_header(impl_->path, defs, old.format, old.version, old.codepage, fresh);
  std::vector<FieldMove> moves;
  for (size_t i = 0; i < sources.size(); ++i) moves.push_back({sources[i], fresh.handles[i]});
  RowMapper mapper(old, fresh, std::move(moves), blank_bytes(fresh));
  impl_->rewrite(header, [&](AtomicFile& out) {
    // Deleted rows stay, still marked: a column change is no pack.
    for (uint32_t i = 0; i < old.record_count; ++i) out.write(mapper.map(row(i)));
    return old.record_count;
  }, options.keep_backup ? std::optional<fs::path>(backup_path(impl_->path)) : std::nullopt);
}

void Table::add_columns(const std::vector<FieldDef>& fields, const StructureOptions& options) {
  impl_->require_exclusive("agregar un campo");
  std::vector<FieldDef> defs = impl_->layout.defs;
  defs.insert(defs.end(), fields.begin(), fields.end());
  // The old handles pair with the first defs, so the new fields come last and start out blank.
  restructure(defs, impl_->layout.handles, options);
}

void Table::drop_columns(const std::vector<std::string>& names, const StructureOptions& options) {
  impl_->require_exclusive("quitar un campo");
  for (const std::string& n : names) (void)field(n);  // unknown names are an error
  const Layout& old = impl_->layout;
  std::vector<FieldDef> defs;
  std::vector<Field> kept;
  for (size_t i = 0; i < old.defs.size(); ++i) {
    bool drop = false;
    for (const std::string& n : names) drop = drop || same_field_name(old.defs[i].name, n);
    if (!drop) {
      // Both lists grow together, which keeps kept[i] the source of defs[i] as restructure needs.
      defs.push_back(old.defs[i]);
      kept.push_back(old.handles[i]);
    }
  }
  restructure(defs, kept, options);
}

// The count is written in any case; Durability::Never skips just the sync. Staged rows are not
// included, as that takes commit_staged.
void Table::flush() {
  impl_->require_writable();
  impl_->write_count();
  if (impl_->to_disk && ::fsync(impl_->fd) != 0) throw TableError(impl_->path, "no se pudo terminar de grabar en el disco: " + errno_text());
}

// Governs the later appends, staging and flush; rewrite commits its file without looking at it.
void Table::set_durability(Durability durability) { impl_->to_disk = durability != Durability::Never; }

void Table::set_version_byte(uint8_t value) {
  impl_->require_writable();
  const char b = static_cast<char>(value);
  pwrite_all(impl_->fd, impl_->path, &b, 1, 0);
  impl_->layout.version = value;
  // A FoxPro version switches the format, any other leaves it as it was. Fields and records are
  // not converted.
  impl_->layout.format = detail::is_foxpro_version(value) ? Format::FoxPro : impl_->layout.format;
}

// ---------------------------------------------------------------- whole-table operations

uint32_t copy_to(const Table& source, const fs::path& dest, const CopyOptions& options) {
  std::error_code ec;
  // A destination that doesn't exist yet makes equivalent report through ec and return false, so
  // the copy goes ahead.
  if (fs::equivalent(source.path(), dest, ec)) throw TableError(dest, "una tabla no se puede copiar sobre sí misma");
  std::vector<FieldDef> defs;
  std::vector<Field> from;
  if (options.fields.empty()) {
    defs = source.fields();
    for (size_t i = 0; i < defs.size(); ++i) from.push_back(source.field(i));
  } else {
    for (const std::string& name : options.fields) {
      const Field f = source.field(name);
      // Fields come out in the order asked for, so a copy can also reorder them.
      defs.push_back(source.fields()[f.index]);
      from.push_back(f);
    }
  }
  Layout src;
  src.null_flags = source.null_flags_field();
  Layout dst;
  const uint8_t version = options.format == Format::FoxPro ? 0x30 : 0x03;
  const std::string header = detail::build_header(dest, defs, options.format, version, source.codepage(), dst);
  std::vector<FieldMove> moves;
  for (size_t i = 0; i < from.size(); ++i) moves.push_back({from[i], dst.handles[i]});
  RowMapper mapper(src, dst, std::move(moves), blank_bytes(dst));

  AtomicFile out(dest);
  out.write(header);
  uint32_t copied = 0;
  const uint32_t n = source.record_count();
  // The range counts source rows, not copied ones: deleted and filtered rows use it up. Of 100
  // rows, first 90 with count 20 stops at min(100, 110) = 100, and a first past the end copies
  // nothing.
  const uint64_t end = options.count ? std::min<uint64_t>(n, static_cast<uint64_t>(options.first) + *options.count) : n;
  for (uint64_t i = options.first; i < end; ++i) {
    const Row r = source.row(static_cast<uint32_t>(i));
    // Deleted rows are skipped before the filter, which never sees them.
    if (r.deleted() || (options.where && !options.where(r))) continue;
    out.write(mapper.map(r));
    ++copied;
  }
  out.write(std::string_view("\x1A", 1));
  // The number copied is known just now, so the first 8 bytes are stamped and written over those
  // at the start.
  std::string prefix = header.substr(0, 8);
  detail::stamp_count(prefix.data(), copied);
  out.write_at(0, prefix);
  if (options.durable) {
    out.commit();
  } else {
    out.commit_unsynced();
  }
  return copied;
}

// Copies the structure without rows. The version byte isn't carried over: create chooses it from
// the format.
void create_like(const Table& source, const fs::path& dest) {
  CreateOptions o;
  o.format = source.format();
  o.codepage = source.codepage();
  Table::create(dest, source.fields(), o);
}

void erase_table(const fs::path& path) {
  std::error_code ec;
  // remove sets no error for a file that isn't there, so erasing a missing table succeeds.
  fs::remove(path, ec);
  if (ec) throw TableError(path, "no se puede borrar la tabla: " + files::error_text(ec));
}

void rename_table(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Checked first because rename would replace an existing file without complaint.
  if (fs::exists(to, ec)) throw TableError(to, "ya existe un archivo con ese nombre");
  fs::rename(from, to, ec);
  if (ec) throw TableError(from, "no se puede renombrar la tabla: " + files::error_text(ec));
}

}  // namespace vok::dbf
