// The pictures of the ready program folder: present, readable, of the sizes the windows expect.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "talvero/shell/caption.h"
#include "tests/support/run_program.h"
#include "tools/images/block_letters.h"
#include "tools/images/pictures.h"
#include "tests/support/temp_folder.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Set by the build, so these tests look at the folder the build prepared, not at one they make
// themselves.
const fs::path kReadyFolder = VOK_READY_PROGRAM_FOLDER;

// QString::fromStdString reads its bytes as UTF-8, so the path must be in that encoding.
QString qt_path(const fs::path& path) { return QString::fromStdString(path.string()); }

// A file that cannot be opened gives an empty string and no error, so a caller comparing two files
// has to rule out empty results itself.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
  const char* file;
  const char* format;
  // Its length is also the number of images the file must hold.
  std::vector<QSize> sizes;  // one per image the file holds, in order
};

// It returns void so that the ASSERT macros can be used. A fatal failure leaves this function and
// skips the pictures still to come, but the calling test carries on.
void expect_pictures(const fs::path& folder, std::initializer_list<Picture> pictures) {
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.file);
    QImageReader reader(qt_path(folder / picture.file));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format().toStdString(), picture.format);
    // Checked before the loop because the loop indexes sizes by image number; a file with more
    // images than listed would read past the end.
    ASSERT_EQ(reader.imageCount(), static_cast<int>(picture.sizes.size()));
    for (int i = 0; i < reader.imageCount(); ++i) {
      if (i > 0) {  // a single-image reader has no jumps
        ASSERT_TRUE(reader.jumpToImage(i));
      }
      const QImage image = reader.read();
      // A null image has an empty size, so this check comes first and reports the reader's own
      // error in place of a size mismatch.
      ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(image.size(), picture.sizes[static_cast<size_t>(i)]);
    }
  }
}

// The order of the icon's sizes counts: the 32 by 32 image must come before the 16 by 16 one.
TEST(ProgramImages, ReadyProgramFolderHoldsThePicturesInTheirSizes) {
  expect_pictures(kReadyFolder, {Picture{"vok.png", "png", {{800, 560}}},
                                 Picture{"acerca de.png", "png", {{400, 250}}},
                                 Picture{"VOK.ICO", "ico", {{32, 32}, {16, 16}}}});
}

TEST(ProgramImages, QuilmarosReadyRootHoldsItsPicturesInTheirSizes) {
  expect_pictures(fs::path(VOK_READY_QUILMARO_ROOT) / "imagenes",
                  {Picture{"pantalla inicial.png", "png", {{520, 246}}},
                   Picture{"acerca de.png", "png", {{400, 250}}},
                   Picture{"pantalla cobertura.png", "png", {{800, 560}}},
                   Picture{"pantalla errores generales.png", "png", {{800, 560}}},
                   Picture{"imagen_ok 32.ico", "ico", {{32, 32}, {16, 16}}}});
}

// Only the mean of each channel over the whole picture is held to a range, so single details may
// be far from it. Red, for instance, passes with a mean from 145 to 185.
TEST(ProgramImages, BackgroundStaysNearTheWindowColour) {
  const QImage image = QImage(qt_path(kReadyFolder / "vok.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  double red = 0, green = 0, blue = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      red += qRed(pixel);
      green += qGreen(pixel);
      blue += qBlue(pixel);
    }
  }
  const double pixels = double(image.width()) * image.height();
  EXPECT_NEAR(red / pixels, 165, 20);
  EXPECT_NEAR(green / pixels, 195, 20);
  EXPECT_NEAR(blue / pixels, 239, 20);
}

// The about picture names the program and its version, read from the caption, in two
// lines under the emblem.
TEST(ProgramImages, TheAboutPictureNamesTheProgramAndItsVersion) {
  const images::AboutLines lines = images::about_lines(talvero::kApplicationCaption);
  EXPECT_EQ(lines.name, "Generador de Reportes VOK");
  EXPECT_EQ(lines.version, "v3.05 ---> 28/12/2018");
  EXPECT_TRUE(images::has_block_letters(lines.name + lines.version));
  // A caption without a version part must give an empty version.
  EXPECT_EQ(images::about_lines("Otro programa").version, "");

  const QImage image = QImage(qt_path(kReadyFolder / "acerca de.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  // Dark dots in each of the two bands below the emblem, none in the gap between them
  // (the card's edge aside).
  const auto dark_in = [&image](int top, int bottom) {
    // Counts pixels with blue below 170 and red below 80, in rows from top up to but not including
    // bottom. Four columns are left out at each side; in a 400 pixel wide picture that leaves 392
    // per row.
    int dark = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 4; x < image.width() - 4; ++x) dark += qBlue(image.pixel(x, y)) < 170 && qRed(image.pixel(x, y)) < 80;
    return dark;
  };
  // The bands cover rows 170 to 183 and 194 to 207, with the gap tested over 186 to 191. Moving
  // the text lines in the picture means moving these rows too.
  EXPECT_GT(dark_in(170, 184), 200);
  EXPECT_EQ(dark_in(186, 192), 0);
  EXPECT_GT(dark_in(194, 208), 150);
}

// Each run is a separate process writing to its own folder, so anything that varies between runs,
// such as a time stamp in a file, would show up as a difference.
TEST(ProgramImages, TwoRunsWriteTheSameBytes) {
  fixtures::TempFolder tmp;
  for (const char* run : {"first", "second"}) {
    ASSERT_EQ(fixtures::run_program({VOK_IMAGES_TOOL, (tmp / run).string()}).status, 0) << run;
  }
  for (const char* file : {"vok.png", "acerca de.png", "VOK.ICO"}) {
    const std::string first = bytes_of(tmp / "first" / file);
    // Two missing files would both read as empty and compare equal, so emptiness is ruled out
    // first.
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, bytes_of(tmp / "second" / file)) << file;
  }
}

TEST(ProgramImages, AFileInPlaceOfTheFolderFailsTheTool) {
  fixtures::TempFolder tmp;
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the tool starts.
  std::ofstream(tmp / "program") << "not a folder";
  EXPECT_EQ(fixtures::run_program({VOK_IMAGES_TOOL, (tmp / "program").string()}).status, 1);
  // The tool must also leave the file in its way untouched.
  EXPECT_EQ(bytes_of(tmp / "program"), "not a folder");
}

}  // namespace
}  // namespace vok
