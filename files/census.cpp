/*
 * Reads a compressed catalogue of manifolds, answers lookups on it from memory, and fetches a
 * manifold's matrices from disk on request. Open validates the header, the catalogue text and the
 * block table in that order, each step using sizes established by the one before, and gives up on
 * the first mismatch. It also builds folded keys, which Find, Search and NearestNames compare with
 * queries folded the same way. GeneratorText reopens the file and unpacks one block, relying on
 * the sizes Open checked. TheCensus keeps one catalogue, or the error from a failed attempt, until
 * UseCensusFile drops it.
 */
#include "files/census.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "files/data_files.h"

namespace orvex {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'X', 'C', 'N', 'S', '1'};
constexpr std::uint32_t kMaxManifolds = 1 << 20;
// Sizes from the file are held to this before a buffer is allocated, since a damaged 32-bit field
// could otherwise ask for nearly 4 GiB.
constexpr std::uint32_t kMaxPart = 256u << 20;  // bytes of one catalogue or block, raw or compressed
constexpr int kMaxGenerators = 256;

// The file's bytes from offset on, `size` of them; false when it has fewer.
bool ReadAt(std::ifstream& file, std::uint64_t offset, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  // An earlier short read leaves the stream in a failed state, in which the seek would do nothing.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(file.gcount()) == size && !file.bad();
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Goes from the highest byte down, so 2C 01 00 00 gives 300. The cast keeps bytes from 0x80 up
  // from being sign-extended. The caller ensures four bytes exist at this position.
  for (int i = 3; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// zlib's inflation of compressed into exactly raw bytes.
bool Inflate(const std::string& compressed, std::uint32_t raw, std::string& out) {
  out.resize(raw);
  // Passed in as the room available and returned as the bytes written: a longer stream makes
  // uncompress fail, a shorter one is caught by the comparison below.
  uLongf length = raw;
  if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK)
    return false;
  return length == raw;
}

// Spaces out, ASCII letters in lower case.
std::string Folded(std::string_view text) {
  std::string folded;
  folded.reserve(std::min(text.size(), kMaxCensusNameLength + 1));
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

// Empty parts are kept, so n separators give n + 1 parts and a text ending in one yields a last
// empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool ParseCount(std::string_view text, int& value, int most) {
  // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow
  // before it is compared with most.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= most;
}

bool ParseManifold(std::string_view line, CensusManifold& manifold) {
  const std::vector<std::string_view> fields = Split(line, '\t');
  if (fields.size() != 10 || fields[0].empty() || fields[0].size() > kMaxCensusNameLength) return false;
  if (fields[1] != "o" && fields[1] != "n") return false;
  manifold.name = fields[0];
  manifold.orientable = fields[1] == "o";
  manifold.volume = fields[3];
  manifold.homology = fields[4];
  // Leaves room to multiply a count by 16 without overflowing an int.
  constexpr int kMost = std::numeric_limits<int>::max() / 16;
  return ParseCount(fields[2], manifold.index, kMost) && ParseCount(fields[5], manifold.vertices, kMost) &&
         ParseCount(fields[6], manifold.edges, kMost) && ParseCount(fields[7], manifold.faces, kMost) &&
         ParseCount(fields[8], manifold.elements, kMost) &&
         ParseCount(fields[9], manifold.generators, kMaxGenerators) && manifold.generators > 0;
}

// The numbers a manifold takes in its block: the cutoff and 16 a generator.
std::size_t NumbersOf(const CensusManifold& manifold) { return 1 + 16 * std::size_t(manifold.generators); }

// Fewest insertions, deletions and substitutions turning a into b, keeping one row of the usual
// table. For "ab" and "b" the row goes 0 1, then 1 1, then 2 1, giving 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); i++) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); j++) {
      // Saved before it is overwritten, because it is the diagonal neighbour of the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Lets several dots through: the result only decides whether Search compares the query with
// volumes, and that comparison is textual.
bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string theCensusPath;  // for tests; empty: looked for
std::optional<CensusCatalogue> theCensus;
std::string theCensusError;
// Kept apart from theCensus so that a failed read counts as done and is not repeated at each call.
bool theCensusRead = false;

}  // namespace

std::optional<CensusCatalogue> CensusCatalogue::Open(const std::string& path, std::string& error) {
  const std::string damaged = "The census file " + path + " is damaged.";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "Couldn't open the census file " + path + ".";
    return std::nullopt;
  }
  std::string header;
  if (!ReadAt(file, 0, 24, header) || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
    error = damaged;
    return std::nullopt;
  }
  CensusCatalogue census;
  census.path_ = path;
  const std::uint32_t count = U32(header, 8);
  census.blockSize_ = U32(header, 12);
  const std::uint32_t raw = U32(header, 16), compressed = U32(header, 20);
  std::string packed, text;
  // The order matters: the limits come before ReadAt and Inflate size their buffers, and a block
  // size from 1 to count keeps the later divisions and 32-bit products in range.
  if (count == 0 || count > kMaxManifolds || census.blockSize_ == 0 || census.blockSize_ > count ||
      raw > kMaxPart || compressed > kMaxPart || !ReadAt(file, 24, compressed, packed) ||
      !Inflate(packed, raw, text)) {
    error = damaged;
    return std::nullopt;
  }
  std::vector<std::string_view> lines = Split(text, '\n');
  // A newline after the last manifold leaves an empty part that is not a line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != count) {
    error = damaged;
    return std::nullopt;
  }
  census.manifolds_.resize(count);
  for (std::uint32_t i = 0; i < count; i++) {
    CensusManifold& manifold = census.manifolds_[i];
    // The emplace fails when two names differ only in spaces or letter case, which would make Find
    // ambiguous.
    if (!ParseManifold(lines[i], manifold) || !census.byName_.emplace(Folded(manifold.name), i).second) {
      error = damaged;
      return std::nullopt;
    }
    census.names_.push_back(Folded(manifold.name));
    census.volumes_.push_back(Folded(manifold.volume));
    // Enclosing the summands in plus signs lets Search match whole ones by substring: "Z/5 + Z/5"
    // becomes "+z/5+z/5+", which contains "+z/5+", while "+z/50+" does not.
    std::string& summands = census.homologies_.emplace_back(1, '+');
    summands.append(Folded(manifold.homology)).push_back('+');
  }

  // Rounds up, as the last block may be partly filled: 10 manifolds at 4 a block make 3 blocks of
  // 4, 4 and 2.
  const std::uint32_t blocks = (count + census.blockSize_ - 1) / census.blockSize_;
  std::string table;
  if (!ReadAt(file, 24 + std::uint64_t(compressed), 8 * std::size_t(blocks), table)) {
    error = damaged;
    return std::nullopt;
  }
  // Block positions are not stored; they follow from adding up the compressed sizes, in 64 bits
  // because the total may pass 4 GiB.
  std::uint64_t offset = 24 + std::uint64_t(compressed) + 8 * std::uint64_t(blocks);
  for (std::uint32_t b = 0; b < blocks; b++) {
    Block block{offset, U32(table, 8 * b), U32(table, 8 * b + 4)};
    std::size_t numbers = 0;
    for (std::uint32_t i = b * census.blockSize_; i < std::min(count, (b + 1) * census.blockSize_); i++)
      numbers += NumbersOf(census.manifolds_[i]);
    // GeneratorText indexes the unpacked block by these counts, so the size must agree exactly. A
    // manifold with 2 generators takes 33 numbers, or 264 bytes.
    if (block.raw != 8 * numbers || block.raw > kMaxPart || block.compressed > kMaxPart) {
      error = damaged;
      return std::nullopt;
    }
    census.blocks_.push_back(block);
    offset += block.compressed;
  }
  file.clear();
  file.seekg(0, std::ios::end);
  // The last block must end where the file does, so both a truncated file and trailing bytes are
  // refused.
  if (static_cast<std::uint64_t>(file.tellg()) != offset) {
    error = damaged;
    return std::nullopt;
  }
  return census;
}

const CensusManifold* CensusCatalogue::Find(std::string_view name) const {
  if (name.size() > kMaxCensusNameLength) return nullptr;
  const auto found = byName_.find(Folded(name));
  return found == byName_.end() ? nullptr : &manifolds_[found->second];
}

std::vector<std::string> CensusCatalogue::NearestNames(std::string_view name, std::size_t count) const {
  // Cutting the text first bounds the work of each distance computed below.
  const std::string folded = Folded(name.substr(0, kMaxCensusNameLength));
  std::vector<std::pair<std::size_t, int>> ranked;  // distance, index
  ranked.reserve(manifolds_.size());
  for (std::size_t i = 0; i < manifolds_.size(); i++)
    ranked.emplace_back(EditDistance(folded, names_[i]), static_cast<int>(i));
  count = std::min(count, ranked.size());
  // Pairs compare by distance, then by index, so ties come out in census order.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; i++) names.push_back(manifolds_[ranked[i].second].name);
  return names;
}

std::vector<int> CensusCatalogue::Search(std::string_view text) const {
  std::vector<int> listed;
  if (text.size() > kMaxCensusNameLength) return listed;
  const std::string query = Folded(text);
  std::string summands(1, '+');
  summands.append(query).push_back('+');
  const bool number = IsNumber(query);
  for (std::size_t i = 0; i < manifolds_.size(); i++) {
    // A text of nothing but spaces also folds to an empty query and lists everything.
    if (query.empty() || names_[i].find(query) != std::string::npos ||
        (number && volumes_[i].starts_with(query)) || homologies_[i].find(summands) != std::string::npos)
      listed.push_back(static_cast<int>(i));
  }
  return listed;
}

std::optional<std::string> CensusCatalogue::GeneratorText(const CensusManifold& manifold,
                                                          std::string& error) const {
  // The position comes from the record's address, so the argument must be an element of this
  // catalogue, as Find returns, and not a copy.
  const std::size_t index = static_cast<std::size_t>(&manifold - manifolds_.data());
  if (index >= manifolds_.size()) {
    error = "No such census manifold.";
    return std::nullopt;
  }
  const Block& block = blocks_[index / blockSize_];
  std::ifstream file(path_, std::ios::binary);
  std::string packed, plane;
  if (!file || !ReadAt(file, block.offset, block.compressed, packed) || !Inflate(packed, block.raw, plane)) {
    error = "The census file " + path_ + " cannot be read.";
    return std::nullopt;
  }
  // Back from byte planes: number k's byte j is plane byte j * n + k.
  const std::size_t n = block.raw / 8;
  std::size_t first = 0;
  // Skips the numbers of the manifolds ahead in the same block. With 4 a block, index 6 starts
  // from 4; if manifolds 4 and 5 have 2 and 3 generators, first is 33 + 49 = 82.
  for (std::size_t i = index / blockSize_ * blockSize_; i < index; i++) first += NumbersOf(manifolds_[i]);
  std::vector<double> numbers(NumbersOf(manifold));
  for (std::size_t k = 0; k < numbers.size(); k++) {
    unsigned char bytes[8];
    // With n = 100 and first = 33, the bytes of the first number lie at 33, 133 and so on up to
    // 733.
    for (std::size_t j = 0; j < 8; j++) bytes[j] = static_cast<unsigned char>(plane[j * n + first + k]);
    std::uint64_t bits = 0;
    // Assembling the value from its top byte down makes the result independent of the machine's
    // byte order.
    for (int j = 7; j >= 0; j--) bits = bits << 8 | bytes[j];
    std::memcpy(&numbers[k], &bits, sizeof bits);
  }
  std::string text;
  char number[40];
  std::snprintf(number, sizeof number, "%.17g\n", numbers[0]);
  text += number;
  for (int g = 0; g < manifold.generators; g++) {
    for (int entry = 0; entry < 16; entry++) {
      // Number 0 is the cutoff, so matrix g starts at 1 + 16 * g; each fourth entry ends a row.
      std::snprintf(number, sizeof number, entry % 4 == 3 ? "%.17g\n" : "%.17g ",
                    numbers[1 + 16 * g + entry]);
      text += number;
    }
    text += '\n';
  }
  return text;
}

const CensusCatalogue* TheCensus(std::string& error) {
  if (!theCensusRead) {
    theCensusRead = true;
    const std::string path = theCensusPath.empty() ? FindDataFile(kCensusDataFile) : theCensusPath;
    theCensus = CensusCatalogue::Open(path, theCensusError);
  }
  if (!theCensus) error = theCensusError;
  return theCensus ? &*theCensus : nullptr;
}

void UseCensusFile(std::string path) {
  theCensusPath = std::move(path);
  // Destroys the catalogue, so pointers obtained earlier from TheCensus or its Find must no longer
  // be used.
  theCensus.reset();
  theCensusError.clear();
  theCensusRead = false;
}

std::string UnknownCensusNameText(const CensusCatalogue& census, std::string_view name) {
  // Shown as typed, but for what cannot be shown, and cut short.
  std::string shown;
  for (char c : name.substr(0, kMaxCensusNameLength)) {
    const auto byte = static_cast<unsigned char>(c);
    // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks.
    shown += byte < 0x20 || byte == 0x7F || byte >= 0x80 ? '?' : c;
  }
  if (name.size() > kMaxCensusNameLength) shown += "...";
  std::string text = name.empty() ? std::string("No census manifold was named.")
                                  : "There is no census manifold \"" + shown + "\".";
  // Nothing typed: the first of the census, the smallest volumes.
  std::vector<std::string> nearest;
  if (name.empty()) {
    for (std::size_t i = 0; i < std::min<std::size_t>(3, census.Manifolds().size()); i++)
      nearest.push_back(census.Manifolds()[i].name);
  } else {
    nearest = census.NearestNames(name);
  }
  if (!nearest.empty()) {
    text += name.empty() ? "  For example: " : "  Nearest: ";
    for (std::size_t i = 0; i < nearest.size(); i++) text += (i ? ", " : "") + nearest[i];
    text += '.';
  }
  return text;
}

}  // namespace orvex
