// make_textures: writes the four textures the complete OpenGL edition reads
// into a folder, as BMP files its reader takes (power-of-two sizes,
// uncompressed, bottom up):
//   EarthColor.bmp  the colour world map scaled to 1024x512, 24 bits
//   EarthGrey.bmp   the same map in grey, 8 bits (index = grey level)
//   Beam.bmp        a bright bar with darker edges and a stripe, 64x16
//   Spaceship.bmp   a view through a round window in a riveted hull, 512x512
// Usage: make_textures WORLD_MAP_IMAGE OUTPUT_FOLDER (--help for more)
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "tools/make_textures/bmp_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kPi = 3.141592653589793;

Bytes RgbRows(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Bytes out;
  out.reserve(std::size_t(rgb.width()) * rgb.height() * 3);
  for (int y = 0; y < rgb.height(); y++) {
    const auto* line = rgb.constScanLine(y);
    out.insert(out.end(), line, line + 3 * rgb.width());
  }
  return out;
}

bool Write(const std::filesystem::path& path, int width, int height, int depth, const Bytes& topDown) {
  const Bytes stored = orvex::bmp::StoreRows(width, height, depth, topDown);
  if (orvex::bmp::WriteFile(path.string(),
                            orvex::bmp::Encode(orvex::bmp::Make(width, height, depth), stored)))
    return true;
  std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
  return false;
}

std::uint8_t Clamp(double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// Along the beam (x) one period of four; across it (y) a rounded bar.
Bytes Beam(int width, int height) {
  Bytes out;
  for (int y = 0; y < height; y++) {
    const double across = (y + 0.5) / height;                  // 0..1
    const double bar = std::pow(std::sin(kPi * across), 0.7);  // dark edges, bright middle
    const double highlight = std::exp(-std::pow((across - 0.3) * 14, 2));
    for (int x = 0; x < width; x++) {
      const double along = (x + 0.5) / width;
      const double stripe = 1 - 0.55 * std::exp(-std::pow((along - 0.5) * 18, 2));  // a dark band
      const double light = (0.25 + 0.75 * bar) * stripe;
      out.push_back(Clamp(235 * light + 40 * highlight));
      out.push_back(Clamp(185 * light + 40 * highlight));
      out.push_back(Clamp(95 * light + 40 * highlight));
    }
  }
  return out;
}

// A porthole: dark hull panels with seams and rivets around a round window
// onto black space with a few stars.
QImage Spaceship(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 512.0;

  QLinearGradient hull(0, 0, size, size);
  hull.setColorAt(0, QColor(78, 86, 98));
  hull.setColorAt(1, QColor(40, 44, 52));
  p.fillRect(image.rect(), hull);

  // Panels: seams on a 128-pixel grid, each panel lit a little differently.
  const int panels = 4;
  const double panel = size / double(panels);
  for (int i = 0; i < panels; i++) {
    for (int j = 0; j < panels; j++) {
      const int shade = ((i * 7 + j * 3) % 5) * 5;
      p.fillRect(QRectF(i * panel + 3 * s, j * panel + 3 * s, panel - 6 * s, panel - 6 * s),
                 QColor(62 + shade, 68 + shade, 78 + shade, 90));
    }
  }
  p.setPen(QPen(QColor(20, 22, 26), 3 * s));
  for (int i = 1; i < panels; i++) {
    p.drawLine(QPointF(i * panel, 0), QPointF(i * panel, size));
    p.drawLine(QPointF(0, i * panel), QPointF(size, i * panel));
  }
  // Rivets along the seams.
  p.setPen(Qt::NoPen);
  for (int i = 0; i <= panels; i++) {
    for (double t = 8 * s; t < size; t += 16 * s) {
      for (const QPointF c : {QPointF(i * panel - 8 * s, t), QPointF(t, i * panel - 8 * s)}) {
        QRadialGradient rivet(c - QPointF(1 * s, 1 * s), 3 * s);
        rivet.setColorAt(0, QColor(170, 176, 186));
        rivet.setColorAt(1, QColor(36, 38, 44));
        p.setBrush(rivet);
        p.drawEllipse(c, 2.5 * s, 2.5 * s);
      }
    }
  }

  // The window: a thick rim with bolts, black space inside.
  const QPointF centre(size / 2.0, size / 2.0);
  const double radius = 190 * s;
  QRadialGradient rim(centre, radius + 34 * s);
  rim.setColorAt(0.80, QColor(30, 32, 38));
  rim.setColorAt(0.88, QColor(150, 156, 168));
  rim.setColorAt(1.00, QColor(46, 50, 58));
  p.setBrush(rim);
  p.drawEllipse(centre, radius + 34 * s, radius + 34 * s);
  for (int k = 0; k < 24; k++) {
    const double a = 2 * kPi * k / 24;
    const QPointF c = centre + QPointF(std::cos(a), std::sin(a)) * (radius + 18 * s);
    p.setBrush(QColor(24, 26, 30));
    p.drawEllipse(c, 4.5 * s, 4.5 * s);
    p.setBrush(QColor(120, 126, 138));
    p.drawEllipse(c - QPointF(1 * s, 1 * s), 2.5 * s, 2.5 * s);
  }
  p.setBrush(QColor(0, 0, 0));
  p.drawEllipse(centre, radius, radius);
  // Stars, from a fixed sequence so that every build makes the same picture.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int k = 0; k < 160; k++) {
    const double a = 2 * kPi * (next() % 10000) / 10000.0;
    const double r = radius * std::sqrt((next() % 10000) / 10000.0) * 0.97;
    const int b = 90 + int(next() % 166);
    p.setBrush(QColor(b, b, std::min(255, b + 20)));
    const double d = (next() % 3 == 0 ? 1.4 : 0.8) * s;
    p.drawEllipse(centre + QPointF(std::cos(a), std::sin(a)) * r, d, d);
  }
  p.end();
  return image;
}

const orvex::cli::Program kProgram{
    "make_textures",
    "WORLD_MAP_IMAGE OUTPUT_FOLDER",
    "Draws the four textures of the complete OpenGL edition as BMP files into OUTPUT_FOLDER.",
    {},
    "WORLD_MAP_IMAGE is an equirectangular colour map of the Earth, north up, in any\n"
    "format Qt reads (Debian's xplanet-images has /usr/share/xplanet/images/earth.jpg).\n"
    "Writes EarthColor.bmp, EarthGrey.bmp, Beam.bmp and Spaceship.bmp.",
    2,
    2};

}  // namespace

int main(int argc, char** argv) {
  orvex::cli::Arguments arguments;
  if (const auto exit = orvex::cli::ParseCommandLine(kProgram, argc, argv, arguments)) return *exit;
  const std::string mapPath = arguments.operands[0];
  const std::filesystem::path folder = arguments.operands[1];
  QImage map;
  if (!std::filesystem::exists(mapPath) || !map.load(QString::fromStdString(mapPath))) {
    std::fprintf(stderr,
                 "make_textures: cannot read the world map %s; it comes with the Debian package "
                 "xplanet-images (apt-get install xplanet-images)\n",
                 mapPath.c_str());
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  // Equirectangular, north up: longitude across, latitude down.
  const QImage earth = map.scaled(1024, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const Bytes colour = RgbRows(earth);
  Bytes grey;
  grey.reserve(colour.size() / 3);
  for (std::size_t i = 0; i < colour.size(); i += 3)
    grey.push_back(std::uint8_t(qGray(colour[i], colour[i + 1], colour[i + 2])));

  const bool ok = Write(folder / "EarthColor.bmp", 1024, 512, 24, colour) &&
                  Write(folder / "EarthGrey.bmp", 1024, 512, 8, grey) &&
                  Write(folder / "Beam.bmp", 64, 16, 24, Beam(64, 16)) &&
                  Write(folder / "Spaceship.bmp", 512, 512, 24, RgbRows(Spaceship(512)));
  return ok ? 0 : 1;
}
