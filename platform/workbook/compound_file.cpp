#include "platform/workbook/compound_file.h"

#include <cstdint>
#include <vector>

#include "platform/workbook/little_endian.h"

namespace vok::workbook {
namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderFatSlots = 109;  // FAT sector numbers the header itself holds
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

uint32_t sectors_for(uint64_t bytes) { return static_cast<uint32_t>((bytes + kSectorSize - 1) / kSectorSize); }

// Where each part goes: the stream from sector 0, then the directory, the FAT and the
// DIFAT sectors that list FAT sectors beyond the header's 109.
struct Layout {
  uint32_t stream_sectors = 0;
  uint32_t directory = 0;
  uint32_t fat_first = 0;
  uint32_t fat_count = 0;
  uint32_t difat_first = 0;
  uint32_t difat_count = 0;
};

Layout layout_for(uint64_t stream_size) {
  Layout l;
  l.stream_sectors = sectors_for(stream_size);
  // The FAT describes every sector, its own and the DIFAT's included.
  for (l.fat_count = 1;; ++l.fat_count) {
    const uint32_t beyond_header = l.fat_count > kHeaderFatSlots ? l.fat_count - kHeaderFatSlots : 0;
    l.difat_count = (beyond_header + kIdsPerSector - 2) / (kIdsPerSector - 1);
    const uint64_t sectors = uint64_t{l.stream_sectors} + 1 + l.fat_count + l.difat_count;
    if (sectors <= uint64_t{l.fat_count} * kIdsPerSector) break;
  }
  l.directory = l.stream_sectors;
  l.fat_first = l.directory + 1;
  l.difat_first = l.fat_first + l.fat_count;
  return l;
}

std::string header(const Layout& l) {
  std::string h;
  h.reserve(kSectorSize);
  h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  h.append(16, '\0');  // class id
  put16(h, 0x003E);    // minor version
  put16(h, 0x0003);    // major version: 512-byte sectors
  put16(h, 0xFFFE);    // byte order mark
  put16(h, 9);         // sector size 2^9
  put16(h, 6);         // mini sector size 2^6
  h.append(6, '\0');
  put32(h, 0);  // directory sectors (always 0 in version 3)
  put32(h, l.fat_count);
  put32(h, l.directory);
  put32(h, 0);  // transaction signature
  put32(h, kMiniStreamCutoff);
  put32(h, kEndOfChain);  // no mini FAT
  put32(h, 0);
  put32(h, l.difat_count > 0 ? l.difat_first : kEndOfChain);
  put32(h, l.difat_count);
  for (uint32_t i = 0; i < kHeaderFatSlots; ++i) put32(h, i < l.fat_count ? l.fat_first + i : kFreeSector);
  return h;
}

void put_entry(std::string& out, std::string_view name, uint8_t type, uint32_t child, uint32_t start, uint64_t size) {
  const size_t begin = out.size();
  for (char c : name) put16(out, static_cast<uint8_t>(c));
  out.resize(begin + 64, '\0');
  put16(out, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
  put8(out, type);
  put8(out, type == 0 ? 0 : 1);  // black in the red-black tree
  put32(out, kNoStream);         // left sibling
  put32(out, kNoStream);         // right sibling
  put32(out, child);
  out.append(16 + 4 + 8 + 8, '\0');  // class id, state bits, creation and change times
  put32(out, start);
  put64(out, size);
}

std::string directory(std::string_view name, uint64_t stream_size) {
  std::string d;
  put_entry(d, "Root Entry", 5, 1, kEndOfChain, 0);
  put_entry(d, name, 2, kNoStream, 0, stream_size);
  put_entry(d, "", 0, kNoStream, 0, 0);
  put_entry(d, "", 0, kNoStream, 0, 0);
  return d;
}

std::string fat(const Layout& l) {
  std::vector<uint32_t> ids(size_t{l.fat_count} * kIdsPerSector, kFreeSector);
  for (uint32_t i = 0; i < l.stream_sectors; ++i) ids[i] = i + 1 < l.stream_sectors ? i + 1 : kEndOfChain;
  ids[l.directory] = kEndOfChain;
  for (uint32_t i = 0; i < l.fat_count; ++i) ids[l.fat_first + i] = kFatSector;
  for (uint32_t i = 0; i < l.difat_count; ++i) ids[l.difat_first + i] = kDifatSector;
  std::string out;
  out.reserve(ids.size() * 4);
  for (uint32_t id : ids) put32(out, id);
  return out;
}

// Each DIFAT sector lists 127 FAT sectors and ends with the number of the next one.
std::string difat(const Layout& l) {
  std::string out;
  uint32_t next_fat = kHeaderFatSlots;
  for (uint32_t s = 0; s < l.difat_count; ++s) {
    for (uint32_t i = 0; i + 1 < kIdsPerSector; ++i, ++next_fat)
      put32(out, next_fat < l.fat_count ? l.fat_first + next_fat : kFreeSector);
    put32(out, s + 1 < l.difat_count ? l.difat_first + s + 1 : kEndOfChain);
  }
  return out;
}

}  // namespace

void write_compound_file(dbf::AtomicFile& file, std::string_view name, std::string_view stream) {
  const Layout l = layout_for(stream.size());
  file.write(header(l));
  file.write(stream);
  file.write(std::string(size_t{l.stream_sectors} * kSectorSize - stream.size(), '\0'));
  std::string dir = directory(name, stream.size());
  dir.resize(kSectorSize, '\0');
  file.write(dir);
  file.write(fat(l));
  file.write(difat(l));
}

}  // namespace vok::workbook
