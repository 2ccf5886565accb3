// The generator file and matrix file readers, their number tokeniser and the
// enumeration of a group's elements out to a cutoff radius.
#include "space/readers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "space/element_grid.h"
#include "space/exception.h"
#include "space/parallel_chunks.h"

namespace orvex {

namespace {

constexpr const char* kCouldntOpen = "Couldn't open file.";
constexpr const char* kNoCutoff = "Couldn't read cutoff radius.";
constexpr const char* kNonNumeric = "File contains non-numeric entries.";
constexpr const char* kGeneratorFormat = "File format:  cutoff radius followed by 4x4 generator matrices.";
constexpr const char* kInconsistent =
    "Matrices belong to inconsistent geometries. (Or perhaps the identity was unnecessarily included in the "
    "file.)";
constexpr const char* kMemory = "Memory allocation failed.";
constexpr const char* kNot4x4 = "File must contain 4x4 matrices.";
constexpr const char* kEmpty = "File is empty.";
constexpr const char* kTooLarge = "File contains a number too large for a matrix entry.";
constexpr const char* kSingular = "File contains a generator that has no inverse.";

[[noreturn]] void Raise(const char* message) { throw new CException(message); }

// A number the file gives that cannot be read: the message, and the line
// and the text of the word it stands in (raised by value, caught by the
// readers with CException).
struct UnreadableNumber {
  const char* message;
  std::int64_t line;
  std::string word;
};

[[noreturn]] void RaiseComposed(const std::string& message) {
  char* text = static_cast<char*>(std::malloc(message.size() + 1));
  if (!text) Raise(kMemory);
  std::memcpy(text, message.c_str(), message.size() + 1);
  throw new CException(text, true);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading.  Anything else (a directory, a pipe, a
// device) counts as a file that cannot be opened; the non-blocking open
// keeps a pipe without a writer from stalling the program.
FilePtr OpenRegularFile(const char* path) {
  if (!path) Raise(kCouldntOpen);
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Raise(kCouldntOpen);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Raise(kCouldntOpen);
  }
  std::FILE* file = ::fdopen(fd, "r");
  if (!file) {
    ::close(fd);
    Raise(kCouldntOpen);
  }
  return FilePtr(file);
}

// Reads decimal numbers from a file one after another, as scanf's %f and
// %lf read them: white space is skipped, and a number is the longest text
// that reads as one (optional sign, digits with an optional point, an
// optional exponent), so "0.5-2.5" is two numbers and "2.5f" a number
// followed by a token that is none.  Its value is what strtod/strtof give
// for it (the values scanf gives).  However long a token is, it is kept
// in bounded memory: past kMaxDigits significant digits only whether the
// rest is zero matters to the rounding, so a nonzero rest becomes one
// trailing 1.
class NumberReader {
 public:
  enum Result { kNumber, kEnd, kNotNumber };

  explicit NumberReader(std::FILE* file) : file_(file), buffer_(1 << 16) {}

  // Raises message for the token the last read found not to be a number,
  // naming its line and the word it began in (a number glued to it, as in
  // "2.5f", is part of the word), or, after the end of the file, raises
  // message alone.
  [[noreturn]] void RaiseUnreadable(const char* message, Result result) {
    if (result != kNotNumber) Raise(message);
    throw UnreadableNumber{message, wordLine_, WordAt(wordStart_)};
  }

  Result ReadDouble(double& value) {
    const Result result = Scan();
    if (result == kNumber) value = Convert<double>(std::strtod);
    return result;
  }
  // The number in both precisions, each the nearest to the decimal value
  // (the single-precision one is not the double one rounded a second time).
  Result ReadBoth(double& exact, float& single) {
    const Result result = Scan();
    if (result == kNumber) {
      exact = Convert<double>(std::strtod);
      single = Convert<float>(std::strtof);
    }
    return result;
  }

 private:
  // The canonical text's value: from_chars, which rounds as strtod and
  // strtof do, faster; they themselves where the value overflows or
  // underflows, which from_chars leaves unset.
  template <typename Real>
  Real Convert(Real (*libraryConversion)(const char*, char**)) const {
    Real value = 0;
    const char* end = text_.data() + text_.size();
    const std::from_chars_result result = std::from_chars(text_.data(), end, value);
    if (result.ec == std::errc() && result.ptr == end) return value;
    return libraryConversion(text_.c_str(), nullptr);
  }

  static constexpr std::size_t kMaxDigits = 800;
  static constexpr std::int64_t kExponentBound = 1000000000;

  static bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  static bool IsDigit(int c) { return c >= '0' && c <= '9'; }

  // The next byte, or EOF.  After a byte, position_-- gives it back.
  int Get() {
    if (position_ == length_) {
      bufferStart_ += static_cast<std::int64_t>(length_);
      length_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
      position_ = 0;
      if (length_ == 0) {
        if (std::ferror(file_)) Raise(kCouldntOpen);
        return EOF;
      }
    }
    return buffer_[position_++];
  }

  void AddIntegerDigit(int c) {
    if (digits_.empty() && c == '0') return;
    if (digits_.size() < kMaxDigits) {
      digits_.push_back(static_cast<char>(c));
    } else {
      if (exponent_ < kExponentBound) exponent_++;
      if (c != '0') sticky_ = true;
    }
  }
  void AddFractionDigit(int c) {
    if (digits_.empty() && c == '0') {
      if (exponent_ > -kExponentBound) exponent_--;
    } else if (digits_.size() < kMaxDigits) {
      digits_.push_back(static_cast<char>(c));
      exponent_--;
    } else if (c != '0') {
      sticky_ = true;
    }
  }

  Result Scan() {
    int c;
    bool spaced = bufferStart_ == 0 && position_ == 0;  // the file's first word
    for (c = Get(); c != EOF && IsSpace(c); c = Get()) {
      spaced = true;
      if (c == '\n') line_++;
    }
    if (c == EOF) return kEnd;
    if (spaced) {
      wordStart_ = bufferStart_ + static_cast<std::int64_t>(position_) - 1;
      wordLine_ = line_;
    }

    digits_.clear();
    exponent_ = 0;
    sticky_ = false;
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = Get();
    bool anyDigit = false;
    for (; IsDigit(c); c = Get()) {
      anyDigit = true;
      AddIntegerDigit(c);
    }
    if (c == '.') {
      for (c = Get(); IsDigit(c); c = Get()) {
        anyDigit = true;
        AddFractionDigit(c);
      }
    }
    if (!anyDigit) return kNotNumber;
    std::int64_t written = 0;
    if (c == 'e' || c == 'E') {
      c = Get();
      const bool negativeExponent = c == '-';
      if (c == '+' || c == '-') c = Get();
      if (!IsDigit(c)) return kNotNumber;
      for (; IsDigit(c); c = Get())
        if (written < kExponentBound) written = written * 10 + (c - '0');
      if (negativeExponent) written = -written;
    }
    // As scanf does, a number ends where its text can go on no further: a
    // sign or a second point starts the next token ("0.5-2.5" is two
    // numbers), anything else that is not white space a token that is no
    // number ("2.5f", "5abc").
    if (c != EOF) position_--;

    text_.clear();
    if (negative) text_ += '-';
    if (digits_.empty()) {
      text_ += '0';
      return kNumber;
    }
    text_ += digits_;
    std::int64_t exponent = exponent_;
    if (sticky_) {
      text_ += '1';
      exponent--;
    }
    exponent = std::clamp<std::int64_t>(exponent + written, -kExponentBound, kExponentBound);
    text_ += 'e';
    text_ += std::to_string(exponent);
    return kNumber;
  }

  // A text cut short, less the bytes of a UTF-8 character left incomplete
  // at its end.
  static std::string CutWhole(std::string text) {
    std::size_t last = text.size();
    while (last > 0 && (static_cast<unsigned char>(text[last - 1]) & 0xC0) == 0x80) last--;
    if (last == 0) return text;
    const unsigned char lead = static_cast<unsigned char>(text[last - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (last - 1 + length > text.size()) text.resize(last - 1);
    return text;
  }

  // The word that begins at offset: its bytes up to white space or the end
  // of the file, at most kWordShown of them, a control character shown as
  // '?'.  The read goes on from nowhere in particular afterwards.
  std::string WordAt(std::int64_t offset) {
    constexpr std::size_t kWordShown = 40;
    std::string word;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return word;
    for (int c; (c = std::fgetc(file_)) != EOF && !IsSpace(c);) {
      if (word.size() == kWordShown) return CutWhole(word) + "...";
      word += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    return word;
  }

  std::FILE* file_;
  std::vector<unsigned char> buffer_;
  std::int64_t bufferStart_ = 0;  // the file offset of buffer_[0]
  std::int64_t line_ = 1;         // of the byte last read
  std::int64_t wordStart_ = 0;    // where the word of the last token began, and its line
  std::int64_t wordLine_ = 1;
  std::size_t position_ = 0, length_ = 0;
  std::string digits_;         // significant digits, no leading zeros
  std::int64_t exponent_ = 0;  // value = digits * 10^exponent_ (before the written exponent)
  bool sticky_ = false;        // a dropped digit was nonzero
  std::string text_;           // the canonical token handed to strtod/strtof
};

// The numbers of a file as a reader keeps them: as the file gives them, in
// double precision, and each also read in single precision.
struct KeptNumbers {
  std::vector<double> exact;
  std::vector<float> single;

  Matrix44d ExactMatrix(std::int64_t index) const {
    Matrix44d m;
    std::memcpy(&m.m[0][0], &exact[16 * index], sizeof m.m);
    return m;
  }
  Matrix44 SingleMatrix(std::int64_t index) const {
    Matrix44 m;
    std::memcpy(m.data(), &single[16 * index], sizeof(Matrix44));
    return m;
  }
};

// Reads the numbers that follow, to the end of the file, keeping them: a
// reader needs no second pass over its file.  Reading stops at the first
// number past `keep`, which the caller refuses, so that a huge file is not
// read to its end.  A token that is not a number raises the non-numeric
// message.  Returns how many numbers there were, or keep + 1.
std::int64_t ReadRemainingNumbers(NumberReader& reader, std::int64_t keep, KeptNumbers& kept,
                                  LoadProgress& progress) {
  std::int64_t count = 0;
  double exact = 0.0;
  float single = 0.0f;
  ProgressPacer pacer(progress, LoadPhase::Reading, 1 << 15);
  if (!pacer.Now(0)) throw LoadCancelled{};
  for (; count <= keep; count++) {
    if (!pacer.Tick(1, count)) throw LoadCancelled{};
    const NumberReader::Result result = reader.ReadBoth(exact, single);
    if (result == NumberReader::kEnd) break;
    if (result == NumberReader::kNotNumber) reader.RaiseUnreadable(kNonNumeric, result);
    if (count < keep) {
      kept.exact.push_back(exact);
      kept.single.push_back(single);
    }
  }
  return count;
}

// Conjugation by diag(1, 1, -1, 1): row 2 and column 2 change sign, entry
// [2][2] keeps it.
template <typename Matrix>
void ConjugateZ(Matrix& m) {
  for (int j = 0; j < 4; j++) {
    if (j == 2) continue;
    m[2][j] = -m[2][j];
    m[j][2] = -m[j][2];
  }
}

// Puts items[order[i]] at i, following each cycle of the permutation, so
// that a list of millions is not copied whole.
template <typename Item>
void PermuteInPlace(std::vector<Item>& items, std::vector<int> order) {
  for (std::size_t i = 0; i < order.size(); i++) {
    if (order[i] < 0) continue;  // placed with an earlier cycle
    const Item first = items[i];
    for (std::size_t j = i;;) {
      const int k = order[j];
      order[j] = -1;
      if (static_cast<std::size_t>(k) == i) {
        items[j] = first;
        break;
      }
      items[j] = items[k];
      j = static_cast<std::size_t>(k);
    }
  }
}

// The Direct3D edition's order: nearest the origin first, by keys of the
// single-precision elements; the exact elements follow the same order.
void SortNearestFirst(SpaceData& space) {
  const std::vector<Matrix44>& elements = space.elements;
  auto flatKey = [&](int i) {
    const Matrix44& m = elements[i];
    return m[3][0] * m[3][0] + m[3][1] * m[3][1] + m[3][2] * m[3][2];
  };
  std::vector<int> order(elements.size());
  for (std::size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  switch (space.geometry) {
    case Spherical:
      std::stable_sort(order.begin(), order.end(),
                       [&](int a, int b) { return elements[a][3][3] > elements[b][3][3]; });
      break;
    case Flat:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return flatKey(a) < flatKey(b); });
      break;
    default:
      std::stable_sort(order.begin(), order.end(),
                       [&](int a, int b) { return elements[a][3][3] < elements[b][3][3]; });
      break;
  }
  PermuteInPlace(space.elements, order);
  PermuteInPlace(space.exactElements, std::move(order));
}

// Elements rounded or given their parities by one thread at a time.
constexpr std::size_t kFinishChunk = 1 << 14;

// The parities follow the elements' final order.
void FinishSpace(SpaceData& space, const ReaderEdition& edition) {
  if (edition.sortNearestFirst) SortNearestFirst(space);
  space.parities.resize(space.elements.size());
  ForEachIndex(LoadThreads(0), space.elements.size(), kFinishChunk, [&](std::size_t i) {
    space.parities[i] = MatrixDeterminant(space.elements[i]) > 0.0 ? 0 : 1;
  });
}

// Whether every entry is finite in single precision too: below the
// midpoint between the largest float and the next power of two, which
// rounds (to even) to infinity.  NaN fails the comparison.
bool FitsSinglePrecision(const Matrix44d& m) {
  constexpr double kBound = 0x1.ffffffp+127;
  bool fits = true;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) fits &= std::fabs(m[i][j]) < kBound;
  return fits;
}

// row `row` of a*b.
void ProductRow(double (&result)[4], const Matrix44d& a, int row, const Matrix44d& b) {
  for (int j = 0; j < 4; j++)
    result[j] = a[row][0] * b[0][j] + a[row][1] * b[1][j] + a[row][2] * b[2][j] + a[row][3] * b[3][j];
}

// The inverse of a flat generator [[A, 0], [t, 1]]: [[A^-1, 0], [-t A^-1, 1]],
// A^-1 from its cofactors.  False for a singular (or non-finite) A.  An
// entry of column 3 that is not 0 counts as 0: the isometry test refuses
// the generator unless it is within rounding of 0.
bool FlatInverse(Matrix44d& inverse, const Matrix44d& g) {
  double cofactor[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cofactor[i][j] = g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1];
    }
  const double determinant = g[0][0] * cofactor[0][0] + g[0][1] * cofactor[0][1] + g[0][2] * cofactor[0][2];
  if (determinant == 0.0 || !std::isfinite(determinant)) return false;
  Matrix44d t;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) t[i][j] = cofactor[j][i] / determinant;
    t[i][3] = 0.0;
  }
  for (int j = 0; j < 3; j++) t[3][j] = -(g[3][0] * t[0][j] + g[3][1] * t[1][j] + g[3][2] * t[2][j]);
  t[3][3] = 1.0;
  inverse = t;
  return true;
}

// Whether a candidate lies beyond the cutoff radius: DistanceFromOrigin(m)
// > cutoff, a NaN distance counting as within.  In hyperbolic space most
// candidates are settled by comparing m[3][3] with the cosh of the cutoff
// widened by 1e-6 either way, far more than the rounding of the distance,
// so that the logarithm is taken only inside that thin band and the
// answer is always the distance's.
class BeyondCutoff {
 public:
  BeyondCutoff(double cutoff, GeometryKind geometry) : cutoff_(cutoff), geometry_(geometry) {
    if (geometry == Hyperbolic && cutoff > 1e-3 && cutoff < 700.0) {
      within_ = std::cosh(cutoff - 1e-6) * (1.0 - 1e-12);
      beyond_ = std::cosh(cutoff + 1e-6) * (1.0 + 1e-12);
    }
  }
  // row: the image of the origin, the last row of an element.
  bool Test(const double (&row)[4]) const {
    const double w = row[3];
    if (w <= within_) return false;
    if (w >= beyond_) return true;
    Matrix44d m;
    for (int j = 0; j < 4; j++) m[3][j] = row[j];
    return DistanceFromOrigin(m, geometry_) > cutoff_;
  }
  // Every w from this on is beyond (infinite where the test has no
  // shortcut).
  double Beyond() const { return beyond_; }
  // The entries of the last row the test reads: x, y and z (flat), w (else).
  bool ReadsColumn(int column) const { return (geometry_ == Flat) == (column < 3); }

 private:
  double cutoff_;
  GeometryKind geometry_;
  // Without a shortcut no value passes either test (and NaN never does).
  double within_ = -std::numeric_limits<double>::infinity();
  double beyond_ = std::numeric_limits<double>::infinity();
};

const char* SpaceName(GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      return "spherical space";
    case Flat:
      return "flat space";
    default:
      return "hyperbolic space";
  }
}

// Raises the message for a generator ("generator") or a listed matrix
// ("matrix") that is not an isometry of the space's geometry.
void RequireIsometry(const Matrix44d& m, GeometryKind geometry, const char* what) {
  if (!IsIsometry(m, geometry))
    RaiseComposed(std::string("File contains a ") + what + " that is not an isometry of " +
                  SpaceName(geometry) + ".");
}

using SpaceReader = SpaceData (*)(const char*, const ReaderEdition&, const ReaderLimits&, LoadProgress&);

// Runs a reader, turning what it raises into the failure's message: the
// reader's sentence, then a line naming the file, name (and, for a number
// that cannot be read, its line and word); an empty name names no file.
template <typename Read>
ReadResult ReadCatching(Read read, const std::string& name) {
  const std::string file = name.empty() ? name : "\n" + name;
  try {
    return read();
  } catch (CException* exception) {
    std::unique_ptr<CException> owned(exception);
    return ReadFailure{false, owned->GetErrorText() + file};
  } catch (const UnreadableNumber& number) {
    return ReadFailure{false, number.message + (name.empty() ? "\nline " : file + ", line ") +
                                  std::to_string(number.line) + ": `" + number.word + "` is not a number"};
  } catch (const std::bad_alloc&) {
    return ReadFailure{false, kMemory + file};
  } catch (const LoadCancelled&) {
    return ReadFailure{true, {}};
  }
}

ReadResult ReadCatching(SpaceReader read, const char* path, const ReaderEdition& edition,
                        const ReaderLimits& limits, LoadProgress& progress) {
  // The file's name less its folder; the path itself when that leaves none.
  const std::string name = path ? std::filesystem::path(path).filename().string() : std::string();
  return ReadCatching([&] { return read(path, edition, limits, progress); },
                      name.empty() && path ? std::string(path) : name);
}

std::optional<SpaceData> ReadSpaceReporting(SpaceReader read, const char* path, const ReaderEdition& edition,
                                            const ReaderLimits& limits) {
  NoLoadProgress progress;
  ReadResult result = ReadCatching(read, path, edition, limits, progress);
  if (SpaceData* space = std::get_if<SpaceData>(&result)) return std::move(*space);
  platform::MessageBox(std::get<ReadFailure>(result).message.c_str(), "File Error");
  return std::nullopt;
}

// A generator file's space from the open file.
SpaceData ReadGeneratorStream(FilePtr file, const ReaderEdition& edition, const ReaderLimits& limits,
                              LoadProgress& progress) {
  NumberReader reader(file.get());

  double cutoff = 0.0;
  if (const NumberReader::Result read = reader.ReadDouble(cutoff); read != NumberReader::kNumber)
    reader.RaiseUnreadable(kNoCutoff, read);
  KeptNumbers numbers;
  const std::int64_t keep = 16 * static_cast<std::int64_t>(std::max(limits.maxGenerators, 0));
  const std::int64_t count = ReadRemainingNumbers(reader, keep, numbers, progress);
  file.reset();

  if (count > keep)
    RaiseComposed("File lists more than " + std::to_string(limits.maxGenerators) + " generators.");
  if (count % 16 != 0) Raise(kGeneratorFormat);
  const std::int64_t n = count / 16;

  std::vector<Matrix44d> generators(2 * n);
  GeometryKind geometry = Flat;  // a file of no generators: the identity alone, flat
  for (std::int64_t i = 0; i < n; i++) {
    // The single-precision entries decide, as they do for a matrix file,
    // whether an entry is too large and which geometry m[3][3] tells.
    const Matrix44 single = numbers.SingleMatrix(i);
    if (!MatrixIsFinite(single)) Raise(kTooLarge);
    Matrix44d& g = generators[2 * i];
    g = numbers.ExactMatrix(i);
    if (edition.conjugateZ) ConjugateZ(g);
    const GeometryKind kind = GeometryOfEntry(g[3][3]);
    if (i == 0)
      geometry = kind;
    else if (kind != geometry)
      Raise(kInconsistent);
    Matrix44d& inverse = generators[2 * i + 1];
    if (!GeneratorInverse(inverse, g, geometry) || !FitsSinglePrecision(inverse)) Raise(kSingular);
    RequireIsometry(g, geometry, "generator");
  }

  SpaceData space;
  space.geometry = geometry;
  space.cutoff = cutoff;
  space.exactElements =
      EnumerateElements(generators, cutoff, geometry, limits.maxElements, &progress, limits.threads);
  space.elements.resize(space.exactElements.size());
  ForEachIndex(LoadThreads(limits.threads), space.elements.size(), kFinishChunk,
               [&](std::size_t i) { space.elements[i] = RoundedMatrix(space.exactElements[i]); });
  FinishSpace(space, edition);
  return space;
}

SpaceData ReadGeneratorSpace(const char* path, const ReaderEdition& edition, const ReaderLimits& limits,
                             LoadProgress& progress) {
  return ReadGeneratorStream(OpenRegularFile(path), edition, limits, progress);
}

SpaceData ReadMatrixSpace(const char* path, const ReaderEdition& edition, const ReaderLimits& limits,
                          LoadProgress& progress) {
  FilePtr file = OpenRegularFile(path);
  NumberReader reader(file.get());

  KeptNumbers numbers;
  const std::int64_t keep = 16 * static_cast<std::int64_t>(std::max(limits.maxElements, 0));
  const std::int64_t count = ReadRemainingNumbers(reader, keep, numbers, progress);
  file.reset();

  if (count > keep)
    RaiseComposed("File lists more than " + std::to_string(limits.maxElements) + " matrices.");
  if (count % 16 != 0) Raise(kNot4x4);
  if (count == 0) Raise(kEmpty);
  const std::int64_t k = count / 16;

  // Each entry in single precision is the file's number read as such, which
  // is the exact entry rounded (but for a decimal within a hair of halfway
  // between two single-precision values).
  SpaceData space;
  space.elements.resize(k);
  space.exactElements.resize(k);
  for (std::int64_t i = 0; i < k; i++) {
    Matrix44& m = space.elements[i];
    Matrix44d& exact = space.exactElements[i];
    m = numbers.SingleMatrix(i);
    exact = numbers.ExactMatrix(i);
    if (!MatrixIsFinite(m)) Raise(kTooLarge);
    if (edition.conjugateZ) {
      ConjugateZ(m);
      ConjugateZ(exact);
    }
  }
  numbers = {};

  // The geometry comes from the first matrix, or the second when the first
  // is flat (normally the identity) and there is a second.
  const Matrix44d& sample =
      (space.exactElements[0][3][3] == 1.0 && k > 1) ? space.exactElements[1] : space.exactElements[0];
  space.geometry = GeometryOfEntry(sample[3][3]);
  for (const Matrix44d& m : space.exactElements) RequireIsometry(m, space.geometry, "matrix");
  FinishSpace(space, edition);
  return space;
}

}  // namespace

std::optional<SpaceData> ReadGeneratorFile(const char* path, const ReaderEdition& edition,
                                           const ReaderLimits& limits) {
  platform::SetWaitCursor();
  return ReadSpaceReporting(ReadGeneratorSpace, path, edition, limits);
}

std::optional<SpaceData> ReadMatrixFile(const char* path, const ReaderEdition& edition,
                                        const ReaderLimits& limits) {
  return ReadSpaceReporting(ReadMatrixSpace, path, edition, limits);
}

SpaceFileKind SpaceFileKindFromPath(const char* path) {
  const std::size_t length = path ? std::strlen(path) : 0;
  if (length < 3) return SpaceFileKind::Unknown;
  char extension[4] = {};
  for (int i = 0; i < 3; i++) {
    const char c = path[length - 3 + i];
    extension[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (std::strcmp(extension, "gen") == 0) return SpaceFileKind::Generator;
  if (std::strcmp(extension, "mat") == 0) return SpaceFileKind::Matrix;
  return SpaceFileKind::Unknown;
}

ReadResult ReadSpace(const char* path, SpaceFileKind kind, const ReaderEdition& edition,
                     const ReaderLimits& limits, LoadProgress& progress) {
  return ReadCatching(kind == SpaceFileKind::Matrix ? ReadMatrixSpace : ReadGeneratorSpace, path, edition,
                      limits, progress);
}

ReadResult ReadGeneratorText(std::string_view text, const ReaderEdition& edition, const ReaderLimits& limits,
                             LoadProgress& progress) {
  return ReadCatching(
      [&] {
        // The text as a file of its own: the same reader reads it as it
        // reads a file, number by number.
        std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (!file) Raise(text.empty() ? kNoCutoff : kMemory);
        return ReadGeneratorStream(FilePtr(file), edition, limits, progress);
      },
      std::string());
}

std::optional<SpaceData> ReadSpaceFile(const char* path, const ReaderEdition& edition) {
  switch (SpaceFileKindFromPath(path)) {
    case SpaceFileKind::Generator:
      return ReadGeneratorFile(path, edition);
    case SpaceFileKind::Matrix:
      return ReadMatrixFile(path, edition);
    case SpaceFileKind::Unknown:
      break;
  }
  return std::nullopt;
}

namespace {

template <typename Matrix>
int EntriesAreClose(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(static_cast<double>(a[i][j]) - static_cast<double>(b[i][j])) > 0.001) return 0;
  return 1;
}

template <typename Matrix>
double OriginDistance(const Matrix& m, GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      return std::acos(static_cast<double>(m[3][3]));
    case Flat: {
      const double x = m[3][0], y = m[3][1], z = m[3][2];
      return std::sqrt(x * x + y * y + z * z);
    }
    default:
      return HyperbolicArccosine(m[3][3]);
  }
}

// The transpose, with the hyperbolic sign changes; the flat inverse is the
// caller's.
template <typename Matrix>
void TransposedInverse(Matrix& inverse, const Matrix& generator, GeometryKind geometry) {
  Matrix t;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) t[i][j] = generator[j][i];
  if (geometry == Hyperbolic)
    for (int j = 0; j < 3; j++) {
      t[j][3] = -t[j][3];
      t[3][j] = -t[3][j];
    }
  inverse = t;
}

}  // namespace

int MatricesAreClose(const Matrix44& a, const Matrix44& b) { return EntriesAreClose(a, b); }
int MatricesAreClose(const Matrix44d& a, const Matrix44d& b) { return EntriesAreClose(a, b); }

GeometryKind GeometryOfEntry(double m33) {
  if (m33 < 1.0) return Spherical;
  if (m33 == 1.0) return Flat;
  return Hyperbolic;
}

double DistanceFromOrigin(const Matrix44& m, GeometryKind geometry) { return OriginDistance(m, geometry); }
double DistanceFromOrigin(const Matrix44d& m, GeometryKind geometry) { return OriginDistance(m, geometry); }

bool IsIsometry(const Matrix44d& m, GeometryKind geometry) {
  // Row i is the image of the i-th unit vector; the rows must be
  // orthonormal for the form, each product within kIsometryTolerance of
  // the product of the two rows' lengths.  A flat isometry keeps w = 1: its
  // linear part (rows and columns 0 to 2) is orthogonal and column 3 is
  // (0, 0, 0, 1).
  const int n = geometry == Flat ? 3 : 4;
  const double sign3 = geometry == Hyperbolic ? -1.0 : 1.0;
  double length[4];
  for (int i = 0; i < n; i++) {
    double sum = 0.0;
    for (int k = 0; k < n; k++) sum += m[i][k] * m[i][k];
    length[i] = std::sqrt(sum);
  }
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) {
      double product = 0.0;
      for (int k = 0; k < n; k++) product += (k == 3 ? sign3 : 1.0) * m[i][k] * m[j][k];
      const double form = i != j ? 0.0 : (i == 3 ? sign3 : 1.0);
      // Written so that a NaN fails.
      if (!(std::fabs(product - form) <= kIsometryTolerance * length[i] * length[j])) return false;
    }
  if (geometry == Flat) {
    for (int i = 0; i < 3; i++)
      if (!(std::fabs(m[i][3]) <= kIsometryTolerance)) return false;
    if (!(std::fabs(m[3][3] - 1.0) <= kIsometryTolerance)) return false;
  }
  return true;
}

bool GeneratorInverse(Matrix44& inverse, const Matrix44& generator, GeometryKind geometry) {
  if (geometry == Flat) return MatrixInverse(inverse, generator);
  TransposedInverse(inverse, generator, geometry);
  return true;
}

bool GeneratorInverse(Matrix44d& inverse, const Matrix44d& generator, GeometryKind geometry) {
  if (geometry == Flat) return FlatInverse(inverse, generator);
  TransposedInverse(inverse, generator, geometry);
  return true;
}

namespace {

// The volume of a ball of radius r in the geometry, up to a constant
// factor common to every radius.
double BallVolume(double r, GeometryKind geometry) {
  switch (geometry) {
    case Spherical:
      r = std::min(r, std::acos(-1.0));
      return 2 * r - std::sin(2 * r);
    case Flat:
      return r * r * r;
    default:
      return r > 300 ? std::numeric_limits<double>::infinity() : std::sinh(2 * r) - 2 * r;
  }
}

// The radius, at most `below`, whose ball has the given volume (the volume
// grows with the radius).
double RadiusOfVolume(double volume, GeometryKind geometry, double below) {
  double low = 0.0, high = 1.0;
  while (high < below && BallVolume(high, geometry) < volume) high *= 2;
  high = std::min(high, below);
  for (int i = 0; i < 60; i++) {
    const double middle = (low + high) / 2;
    (BallVolume(middle, geometry) < volume ? low : high) = middle;
  }
  return low;
}

// "12,345,678"
std::string WithThousands(double value) {
  const std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

ElementEstimate EstimateFromDistances(std::vector<double>& distances, std::size_t found, double cutoff,
                                      GeometryKind geometry, double room);

ElementEstimate EstimateFromDistances(std::vector<double>& distances, std::size_t found, double cutoff,
                                      GeometryKind geometry, double room) {
  // The list holds every element near the origin, the far ones only in
  // part: its nearest sixty-fourth (a hundred at least, for the count to
  // mean something) stands for the whole ball.
  ElementEstimate estimate;
  if (distances.size() < 16 || !(cutoff > 0.0)) return estimate;
  const std::size_t near =
      std::max<std::size_t>(distances.size() / 64, std::min<std::size_t>(distances.size() / 2, 100));
  std::nth_element(distances.begin(), distances.begin() + near, distances.end());
  const double radius = distances[near];
  const double nearVolume = BallVolume(radius, geometry);
  // Elements that all keep the origin near where it is tell nothing of the
  // ball.
  if (!(radius > 1e-3) || !(nearVolume > 0.0)) return estimate;
  const double density = static_cast<double>(near + 1) / nearVolume;
  estimate.elements = std::max(static_cast<double>(found), density * BallVolume(cutoff, geometry));
  estimate.cutoffForRoom = RadiusOfVolume(room / density, geometry, cutoff);
  return estimate;
}

}  // namespace

ElementEstimate EstimateElements(const std::vector<Matrix44d>& found, double cutoff, GeometryKind geometry,
                                 double room) {
  std::vector<double> distances;
  distances.reserve(found.size());
  for (const Matrix44d& m : found) {
    const double d = DistanceFromOrigin(m, geometry);
    if (d == d) distances.push_back(d);
  }
  return EstimateFromDistances(distances, found.size(), cutoff, geometry, room);
}

namespace {

// Forms a node's candidates, generator * node for every generator, and
// hands on those within the cutoff and finite in single precision.  The
// image of the origin decides whether a candidate is beyond the cutoff: the
// last row of generator * node, which is the generators' last rows times
// the node.  Kept entry by entry (lastRows_[k][j] = generators[j][3][k]),
// the last rows of all of a node's candidates are formed in loops the
// compiler vectorises, in the order of ProductRow's sums, so that they are
// the very numbers ProductRow gives.  Safe to share between threads, each
// with a Scratch of its own.
class CandidateMaker {
 public:
  struct Scratch {
    std::vector<double> images[4];
    std::vector<std::uint32_t> near;  // the generators whose candidates may lie within
  };

  CandidateMaker(const std::vector<Matrix44d>& generators, double cutoff, GeometryKind geometry)
      : generators_(generators), beyond_(cutoff, geometry) {
    for (int k = 0; k < 4; k++) {
      lastRows_[k].resize(generators.size());
      for (std::size_t j = 0; j < generators.size(); j++) lastRows_[k][j] = generators[j][3][k];
    }
  }

  Scratch MakeScratch() const {
    Scratch scratch;
    for (auto& image : scratch.images) image.assign(generators_.size(), 0.0);
    scratch.near.assign(generators_.size(), 0);
    return scratch;
  }

  // Calls take(j, candidate) for each candidate of node in generator order.
  template <typename Take>
  void ForEach(const Matrix44d& node, Scratch& scratch, Take&& take) const {
    const std::size_t n = generators_.size();
    for (int c = 0; c < 4; c++) {
      if (!beyond_.ReadsColumn(c)) continue;
      const double n0 = node[0][c], n1 = node[1][c], n2 = node[2][c], n3 = node[3][c];
      const double *g0 = lastRows_[0].data(), *g1 = lastRows_[1].data(), *g2 = lastRows_[2].data(),
                   *g3 = lastRows_[3].data();
      double* image = scratch.images[c].data();
      for (std::size_t j = 0; j < n; j++) image[j] = g0[j] * n0 + g1[j] * n1 + g2[j] * n2 + g3[j] * n3;
    }
    // The candidates that the test's shortcut puts beyond, as a rule nearly
    // all of them, are passed over in one tight loop.
    std::uint32_t* near = scratch.near.data();
    std::size_t count = 0;
    const double* w = scratch.images[3].data();
    const double beyond = beyond_.Beyond();
    for (std::size_t j = 0; j < n; j++) {
      near[count] = static_cast<std::uint32_t>(j);
      count += !(w[j] >= beyond);
    }
    for (std::size_t a = 0; a < count; a++) {
      const std::size_t j = near[a];
      const double image[4] = {scratch.images[0][j], scratch.images[1][j], scratch.images[2][j],
                               scratch.images[3][j]};
      if (beyond_.Test(image)) continue;
      Matrix44d candidate;
      Form(candidate, j, node);
      if (FitsSinglePrecision(candidate)) take(j, candidate);
    }
  }

  void Form(Matrix44d& candidate, std::size_t j, const Matrix44d& node) const {
    for (int row = 0; row < 4; row++) ProductRow(candidate[row], generators_[j], row, node);
  }

 private:
  const std::vector<Matrix44d>& generators_;
  BeyondCutoff beyond_;
  std::vector<double> lastRows_[4];
};

// Has the pages of [data, data + bytes) mapped before they are written,
// across threads: a list's fresh memory, which would otherwise fault in
// page by page on the one thread that grows the list, at a cost beyond the
// listing's own work.  Only advice: where the system does not take it, the
// pages fault in as they are written.
void PrefaultPages(void* data, std::size_t bytes, int workers) {
  constexpr std::uintptr_t kPage = 4096, kSlice = std::uintptr_t{4} << 20;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (last <= first) return;
  ForEachChunk(workers, (last - first + kSlice - 1) / kSlice, [&](std::size_t k) {
    const std::uintptr_t from = first + k * kSlice, to = std::min(last, from + kSlice);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  });
}

constexpr std::size_t kNodesPerChunk = 64;
// The candidates worth a thread of a level's passes.
constexpr std::size_t kCandidatesPerThread = 1 << 15;

// Raised by the listing past its limit, once its list is gone: the
// distances of the elements it had listed (the NaN ones left out), and
// how many it had listed.
struct PastLimit {
  std::vector<double> distances;
  std::size_t listed = 0;
};

[[noreturn]] void RaisePastLimit(const std::vector<Matrix44d>& elements, GeometryKind geometry) {
  PastLimit past;
  past.listed = elements.size();
  past.distances.reserve(elements.size());
  for (const Matrix44d& m : elements) {
    const double d = DistanceFromOrigin(m, geometry);
    if (d == d) past.distances.push_back(d);
  }
  throw past;
}

// EnumerateElements, raising PastLimit past maxElements.
std::vector<Matrix44d> ListElements(const std::vector<Matrix44d>& generators, double cutoff,
                                    GeometryKind geometry, int maxElements, LoadProgress& progress,
                                    int threads) {
  ProgressPacer pacer(progress, LoadPhase::Listing, 1 << 14);
  if (!pacer.Now(1)) throw LoadCancelled{};
  std::vector<Matrix44d> elements{WidenedMatrix(IdentityMatrix())};
  ElementGrid grid(elements);
  grid.Add(0);
  const CandidateMaker maker(generators, cutoff, geometry);
  CandidateMaker::Scratch scratch = maker.MakeScratch();
  const std::int64_t n = static_cast<std::int64_t>(generators.size());
  const int workers = LoadThreads(threads);

  auto add = [&](const Matrix44d& candidate) {
    if (grid.HasCloseElement(candidate)) return;
    if (static_cast<int>(elements.size()) >= maxElements) RaisePastLimit(elements, geometry);
    elements.push_back(candidate);
    grid.Add(static_cast<int>(elements.size()) - 1);
  };

  // Breadth first, a level at a time: the nodes of a level are the elements
  // the level before appended.  The list is the one a single walk from its
  // head gives, which keeps a candidate unless it is close to an element
  // found before it.  Across threads a level is worked in two passes: the
  // candidates of its nodes are tested against the elements of the earlier
  // levels (the grid then only read), each thread a chunk of nodes at a
  // time; those that pass, named by node and generator in the walk's
  // order, are then sieved among themselves (SieveCloseMatrices), which
  // keeps each unless it is close to one kept before it, as the single walk
  // does.
  struct Survivor {
    std::int32_t node;
    std::int32_t generator;
  };
  struct Found {
    Survivor survivor;
    std::uint64_t own;  // the hash of its own grid cell
  };
  bool reserved = false;
  for (std::size_t begin = 0, end = 1; begin < end; begin = end, end = elements.size()) {
    const std::size_t levelSize = end - begin;
    // A level of few candidates is over before threads would have started.
    const int levelWorkers =
        WorkersFor(workers, levelSize * static_cast<std::size_t>(n), kCandidatesPerThread);
    if (levelWorkers == 1 || levelSize < 4 * kNodesPerChunk) {
      for (std::size_t i = begin; i < end; i++) {
        if (!pacer.Tick(n, static_cast<std::int64_t>(elements.size()))) throw LoadCancelled{};
        const Matrix44d node = elements[i];
        maker.ForEach(node, scratch, [&](std::size_t, const Matrix44d& candidate) { add(candidate); });
      }
      continue;
    }

    // Room for the whole list in one step, so that it is never copied as it
    // grows: pages not written take no memory.
    if (!reserved) {
      reserved = true;
      try {
        if (maxElements > 0) elements.reserve(static_cast<std::size_t>(maxElements));
      } catch (const std::bad_alloc&) {
        // A system that commits memory as it is asked for: the list grows
        // as it needs.
      }
    }
    const std::size_t chunks = (levelSize + kNodesPerChunk - 1) / kNodesPerChunk;
    std::vector<std::vector<Found>> survivors(chunks);
    ForEachChunkWith(
        levelWorkers, chunks, [&] { return maker.MakeScratch(); },
        [&](CandidateMaker::Scratch& own, std::size_t k) {
          // Candidates are tested a batch at a time, the memory asked for
          // their cells' slots as they are formed and for the elements the
          // slots name before the first test, so that the tests seldom wait.
          struct Pending {
            Matrix44d candidate;
            ElementGrid::Cells cells;
            std::int32_t node, generator;
          };
          constexpr std::size_t kBatch = 32;
          Pending batch[kBatch];
          std::size_t pending = 0;
          const auto test = [&] {
            for (std::size_t a = 0; a < pending; a++) grid.PrefetchFirst(batch[a].cells);
            for (std::size_t a = 0; a < pending; a++)
              if (!grid.HasCloseElement(batch[a].candidate, batch[a].cells))
                survivors[k].push_back({{batch[a].node, batch[a].generator}, batch[a].cells.own});
            pending = 0;
          };
          const std::size_t first = begin + k * kNodesPerChunk, last = std::min(end, first + kNodesPerChunk);
          for (std::size_t i = first; i < last; i++)
            maker.ForEach(elements[i], own, [&](std::size_t j, const Matrix44d& candidate) {
              Pending& p = batch[pending++];
              p.candidate = candidate;
              p.cells = ElementGrid::CellsOf(candidate);
              p.node = static_cast<std::int32_t>(i);
              p.generator = static_cast<std::int32_t>(j);
              grid.Prefetch(p.cells);
              if (pending == kBatch) test();
            });
          test();
        },
        [&] {
          return pacer.Tick(n * static_cast<std::int64_t>(kNodesPerChunk),
                            static_cast<std::int64_t>(elements.size()));
        },
        LoadCancelled{});

    // The survivors are close to no element of the earlier levels: which of
    // them the walk keeps depends only on the survivors before them.
    std::vector<std::size_t> at(chunks + 1, 0);
    for (std::size_t k = 0; k < chunks; k++) at[k + 1] = at[k] + survivors[k].size();
    const std::size_t total = at[chunks];
    // The sieve's tables take about kBytesPerSurvivor a survivor: a level
    // whose survivors would not fit the elements' memory is past it too.
    constexpr std::int64_t kBytesPerSurvivor = 64;
    if (static_cast<std::int64_t>(total) >
        std::max<std::int64_t>(maxElements, 1) * kBytesPerElement / kBytesPerSurvivor)
      RaisePastLimit(elements, geometry);
    if (total > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();  // the sieve's indices
    // In order, joined across threads (which also maps the fresh pages).
    auto queue = std::make_unique_for_overwrite<Survivor[]>(total);
    auto ownOfQueued = std::make_unique_for_overwrite<std::uint64_t[]>(total);
    ForEachChunk(levelWorkers, chunks, [&](std::size_t k) {
      for (std::size_t a = 0; a < survivors[k].size(); a++) {
        queue[at[k] + a] = survivors[k][a].survivor;
        ownOfQueued[at[k] + a] = survivors[k][a].own;
      }
      survivors[k] = {};
    });
    survivors = {};
    auto form = [&](std::size_t i, Matrix44d& m) {
      maker.Form(m, queue[i].generator, elements[queue[i].node]);
    };
    const std::vector<std::uint32_t> kept = SieveCloseMatrices(
        std::span<const std::uint64_t>(ownOfQueued.get(), total), form, levelWorkers,
        [&] {
          return pacer.Tick(static_cast<std::int64_t>(kSieveChunk),
                            static_cast<std::int64_t>(elements.size()));
        },
        LoadCancelled{});

    // The kept survivors, as many as there is room for.
    const std::size_t limit = static_cast<std::size_t>(std::max(maxElements, 0));
    const std::size_t room = limit > elements.size() ? limit - elements.size() : 0;
    const std::size_t fresh = std::min(room, kept.size());
    auto own = std::make_unique_for_overwrite<std::uint64_t[]>(fresh);
    ForEachIndex(levelWorkers, fresh, kSieveChunk, [&](std::size_t a) { own[a] = ownOfQueued[kept[a]]; });
    // The new elements are formed across threads a round at a time and
    // appended in one copy a round, then filed.
    const std::size_t listed = elements.size();
    if (listed + fresh <= elements.capacity())
      PrefaultPages(elements.data() + listed, fresh * sizeof(Matrix44d), levelWorkers);
    constexpr std::size_t kRound = std::size_t{1} << 16;
    std::vector<Matrix44d> formed(std::min(kRound, fresh));
    for (std::size_t first = 0; first < fresh; first += kRound) {
      const std::size_t count = std::min(kRound, fresh - first);
      ForEachIndex(levelWorkers, count, 1024, [&](std::size_t a) { form(kept[first + a], formed[a]); });
      elements.insert(elements.end(), formed.begin(), formed.begin() + static_cast<std::ptrdiff_t>(count));
    }
    grid.AddMany(listed, std::span<const std::uint64_t>(own.get(), fresh), levelWorkers);
    if (kept.size() > fresh) RaisePastLimit(elements, geometry);
  }
  return elements;
}

// Lists the elements within cutoff; true when there are at most limit.
bool FitsWithin(const std::vector<Matrix44d>& generators, double cutoff, GeometryKind geometry, int limit,
                LoadProgress& progress, int threads, std::size_t* count = nullptr) {
  try {
    const std::size_t listed = ListElements(generators, cutoff, geometry, limit, progress, threads).size();
    if (count) *count = listed;
    return true;
  } catch (const PastLimit&) {
    return false;
  }
}

// The message past the element limit, from what the listing had found: how
// many elements the cutoff holds, about, and a cutoff whose elements fit
// with room to spare for the domain and the rest of the load, which is
// tried before it is offered.  The count comes from the density of the
// elements in a ball small enough to be listed whole (the list that went
// past the limit holds the far elements only in part, and may miss near
// ones a long way round); the cutoff offered is the one whose ball holds
// that room at that density, made smaller until it fits.
std::string TooManyElementsMessage(PastLimit past, const std::vector<Matrix44d>& generators, double cutoff,
                                   GeometryKind geometry, int maxElements, LoadProgress& progress,
                                   int threads) {
  const std::string more = "The group has more than " + WithThousands(maxElements) +
                           " elements within the cutoff radius. Try a smaller cutoff radius.";
  const double room = 0.8 * maxElements;
  std::vector<double>& distances = past.distances;
  ElementEstimate estimate = EstimateFromDistances(distances, past.listed, cutoff, geometry, room);
  if (!(estimate.elements > 0.0)) return more;

  // A ball the list holds a sixteenth of the room in, listed whole (a
  // smaller one where that is past the room: the list missed elements in it).
  std::sort(distances.begin(), distances.end());
  double density = 0.0;
  for (std::size_t near = static_cast<std::size_t>(room / 16); near >= 16 && density == 0.0; near /= 4) {
    const double radius = distances[std::min(near, distances.size() - 1)];
    std::size_t count = 0;
    if (FitsWithin(generators, radius, geometry, static_cast<int>(room), progress, threads, &count) &&
        BallVolume(radius, geometry) > 0.0 && count >= 16)
      density = static_cast<double>(count) / BallVolume(radius, geometry);
  }
  if (density > 0.0) {
    estimate.elements = std::max(static_cast<double>(past.listed), density * BallVolume(cutoff, geometry));
    estimate.cutoffForRoom = RadiusOfVolume(room / density, geometry, cutoff);
  }
  // The cutoff offered is the one shown, to two decimals, and it fits.
  char radius[32];
  double offered = estimate.cutoffForRoom;
  bool fits = false;
  for (int tries = 0; tries < 4 && !fits; tries++) {
    std::snprintf(radius, sizeof radius, "%.2f", std::floor(offered * 100) / 100);
    const double shown = std::strtod(radius, nullptr);
    fits = FitsWithin(generators, shown, geometry, static_cast<int>(room), progress, threads);
    // Half as many elements, had the density held.
    if (!fits) offered = RadiusOfVolume(BallVolume(shown, geometry) / 2, geometry, shown);
  }
  if (!fits) return more;
  const std::string count = estimate.elements < 1e15 ? "about " + WithThousands(estimate.elements) : "untold";
  return "The group has " + count + " elements within the cutoff radius, more than fit in memory (" +
         WithThousands(maxElements) + " at most). Try a cutoff radius of " + radius + " or less.";
}

}  // namespace

std::vector<Matrix44d> EnumerateElements(const std::vector<Matrix44d>& generators, double cutoff,
                                         GeometryKind geometry, int maxElements, LoadProgress* progress,
                                         int threads) {
  NoLoadProgress noProgress;
  LoadProgress& reporting = progress ? *progress : noProgress;
  PastLimit past;
  try {
    return ListElements(generators, cutoff, geometry, maxElements, reporting, threads);
  } catch (PastLimit& raised) {
    past = std::move(raised);
  }
  // The list is gone by now: its memory serves the tries of the message.
  RaiseComposed(
      TooManyElementsMessage(std::move(past), generators, cutoff, geometry, maxElements, reporting, threads));
}

std::vector<Matrix44> EnumerateElements(const std::vector<Matrix44>& generators, double cutoff,
                                        GeometryKind geometry, int maxElements) {
  std::vector<Matrix44d> exact;
  exact.reserve(generators.size());
  for (const Matrix44& g : generators) exact.push_back(WidenedMatrix(g));
  const std::vector<Matrix44d> exactElements = EnumerateElements(exact, cutoff, geometry, maxElements);
  std::vector<Matrix44> elements(exactElements.size());
  for (std::size_t i = 0; i < elements.size(); i++) elements[i] = RoundedMatrix(exactElements[i]);
  return elements;
}

}  // namespace orvex
