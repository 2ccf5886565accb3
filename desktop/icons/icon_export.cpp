/*
 * Writes a program's icon as PNG files into an icon theme folder, one for each size named on the
 * command line. For each size the export loop calls the drawing function it was given, checks that
 * the image has exactly that size, and saves it through a QImage. Apart from that loop, an image
 * of a wanted size can be taken from an icon group, scaled when none fits. Pixels pass between the
 * two image types as 32-bit ARGB values, row by row from the top.
 */
#include "desktop/icons/icon_export.h"

#include <QImage>
#include <QString>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "command_line/command_line.h"

namespace orvex::icons {

namespace {

using platform::Icon;
using platform::IconImage;

// The sides are tested first, so no negative number is converted, and multiplied as size_t so that
// the product does not overflow an int. Extra pixels are allowed.
bool Valid(const IconImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() >=
             static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// Expects an image that passed Valid, as it reads width * height pixels unchecked.
QImage ToQImage(const IconImage& image) {
  QImage q(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      q.setPixel(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
  return q;
}

IconImage FromQImage(const QImage& source) {
  // Scaling may return another pixel format, so it is brought back to plain ARGB first.
  const QImage q = source.convertToFormat(QImage::Format_ARGB32);
  IconImage image{q.width(), q.height(), {}};
  image.pixels.reserve(static_cast<std::size_t>(q.width()) * q.height());
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x) image.pixels.push_back(q.pixel(x, y));
  return image;
}

}  // namespace

// An exact fit wins, then the smallest wider image reduced smoothly, then the widest one enlarged
// without smoothing. From 16, 32 and 48, size 24 uses 32 and size 64 uses 48. Without a valid
// image the result is empty.
IconImage FromGroup(const Icon& group, int size) {
  const IconImage* larger = nullptr;  // the smallest image larger than size
  const IconImage* largest = nullptr;
  for (const IconImage& image : group.images) {
    if (!Valid(image)) continue;
    if (image.width == size && image.height == size) return image;
    if (image.width > size && (!larger || image.width < larger->width)) larger = &image;
    if (!largest || image.width > largest->width) largest = &image;
  }
  if (larger)
    return FromQImage(ToQImage(*larger).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  if (largest)
    return FromQImage(ToQImage(*largest).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  return {};
}

bool WritePng(const IconImage& image, const std::filesystem::path& path) {
  if (!Valid(image)) return false;
  std::error_code error;
  // The error is not looked at: if the folder is missing, save fails and gives false.
  std::filesystem::create_directories(path.parent_path(), error);
  return ToQImage(image).save(QString::fromStdString(path.string()), "PNG");
}

int ExportMain(int argc, char** argv, const char* program, const Drawing& drawing) {
  const cli::Program usage{program,
                           "NAME FOLDER SIZE...",
                           "Writes the program's icon as PNG files into an icon theme folder.",
                           {},
                           "Writes FOLDER/hicolor/SIZExSIZE/apps/NAME.png for each SIZE (in pixels), drawn\n"
                           "as the program's window icon is drawn.",
                           3,
                           64};
  cli::Arguments arguments;
  if (const auto exit = cli::ParseCommandLine(usage, argc, argv, arguments)) return *exit;
  const std::string& name = arguments.operands[0];
  const std::filesystem::path folder = arguments.operands[1];
  // Sizes are handled in turn, so files written before a bad size remain.
  for (std::size_t i = 2; i < arguments.operands.size(); ++i) {
    const std::string& text = arguments.operands[i];
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The end must be reached, so "32px" is refused, as are an empty text and a number too large
    // for int.
    if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
      std::fprintf(stderr, "%s: the size '%s' is not a number of pixels from 1 to 1024\n%s\n", program,
                   text.c_str(), cli::UsageLine(usage).c_str());
      return 2;
    }
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path path = folder / "hicolor" / square / "apps" / (name + ".png");
    const IconImage image = drawing(size);
    // An empty drawing fails here too, as its sides are not the size asked for.
    if (image.width != size || image.height != size || !WritePng(image, path)) {
      std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace orvex::icons
