// The pictures of the ready program folder: present, readable, of the sizes the windows expect.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

const fs::path kReadyFolder = VOK_READY_PROGRAM_FOLDER;

QString qt_path(const fs::path& path) { return QString::fromStdString(path.string()); }

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
  const char* file;
  const char* format;
  std::vector<QSize> sizes;  // one per image the file holds, in order
};

TEST(ProgramImages, ReadyProgramFolderHoldsThePicturesInTheirSizes) {
  for (const Picture& picture : {Picture{"vok.png", "png", {{800, 560}}},
                                 Picture{"acerca de.png", "png", {{400, 250}}},
                                 Picture{"VOK.ICO", "ico", {{32, 32}, {16, 16}}}}) {
    SCOPED_TRACE(picture.file);
    QImageReader reader(qt_path(kReadyFolder / picture.file));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format().toStdString(), picture.format);
    ASSERT_EQ(reader.imageCount(), static_cast<int>(picture.sizes.size()));
    for (int i = 0; i < reader.imageCount(); ++i) {
      if (i > 0) {  // a single-image reader has no jumps
        ASSERT_TRUE(reader.jumpToImage(i));
      }
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(image.size(), picture.sizes[static_cast<size_t>(i)]);
    }
  }
}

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

TEST(ProgramImages, TwoRunsWriteTheSameBytes) {
  fixtures::TempFolder tmp;
  for (const char* run : {"first", "second"}) {
    ASSERT_EQ(fixtures::run_program({VOK_IMAGES_TOOL, (tmp / run).string()}).status, 0) << run;
  }
  for (const char* file : {"vok.png", "acerca de.png", "VOK.ICO"}) {
    const std::string first = bytes_of(tmp / "first" / file);
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, bytes_of(tmp / "second" / file)) << file;
  }
}

TEST(ProgramImages, AFileInPlaceOfTheFolderFailsTheTool) {
  fixtures::TempFolder tmp;
  std::ofstream(tmp / "program") << "not a folder";
  EXPECT_EQ(fixtures::run_program({VOK_IMAGES_TOOL, (tmp / "program").string()}).status, 1);
  EXPECT_EQ(bytes_of(tmp / "program"), "not a folder");
}

}  // namespace
}  // namespace vok
