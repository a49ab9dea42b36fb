// Draws the data files the viewer ships: the toolbar icons, the file type icons, the sample
// picture and the application icon of the desktop's menus, into a data folder (icons/,
// icons/filetypes/, samples/, appicon/ with one PNG a size and orvview.svg). Optionally also writes
// an enlarged contact sheet of every icon as PNG, read back from the written files, for review.
//
//   make_icons DATA_DIR [--preview SHEET.png]

#include "tools/icons/AppIcon.h"
#include "tools/icons/FileTypeIcons.h"
#include "tools/icons/IcoFile.h"
#include "tools/icons/SampleScene.h"
#include "tools/icons/ToolbarIcons.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QSvgGenerator>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace orv::icons {
namespace {

constexpr int kSampleWidth = 1280;
constexpr int kSampleHeight = 853;
constexpr int kSampleQuality = 90;

[[noreturn]] void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Writes through a temporary file and a rename, so a failed run leaves the old file intact.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Fail(path + ": " + file.errorString());
    }
}

void MakeFolder(const QString& path) {
    if (!QDir().mkpath(path)) {
        Fail(path + ": cannot create the folder");
    }
}

// Reads an icon file back through Qt and checks that it holds exactly the pictures drawn.
std::vector<QImage> ReadBack(const QString& path, const std::vector<QImage>& drawn) {
    QImageReader reader(path, "ico");
    if (reader.imageCount() != static_cast<int>(drawn.size())) {
        Fail(path + ": reads back with " + QString::number(reader.imageCount()) + " pictures");
    }
    std::vector<QImage> images;
    for (const QImage& expected : drawn) {
        QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image != expected.convertToFormat(QImage::Format_ARGB32)) {
            Fail(path + ": a picture reads back different (" + reader.errorString() + ")");
        }
        images.push_back(image);
        reader.jumpToNextImage();
    }
    return images;
}

// The icons are checked by reading them back through Qt, as the viewer loads them; the
// sample picture is written through Qt's JPEG writer.
void RequireImageFormats() {
    if (!QImageReader::supportedImageFormats().contains("ico")) {
        Fail("Qt has no image reader for \"ico\" (image format plug-ins missing)");
    }
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        Fail("Qt has no image writer for \"jpeg\" (image format plug-ins missing)");
    }
}

std::vector<QImage> WriteToolbarIcons(const QString& iconsDir) {
    std::vector<QImage> written;
    for (const char* key : kToolbarIconKeys) {
        const QString path = iconsDir + "/" + key + ".ico";
        const QImage icon = DrawToolbarIcon(key);
        WriteFile(path, EncodeIco({icon}));
        written.push_back(ReadBack(path, {icon}).front());
    }
    return written;
}

std::vector<QImage> WriteFileTypeIcons(const QString& fileTypesDir) {
    std::vector<QImage> written;
    for (int index = 0; index < kFileTypeIconCount; ++index) {
        std::vector<QImage> images;
        for (int size : kFileTypeIconSizes) {
            images.push_back(DrawFileTypeIcon(index, size));
        }
        const QString path = fileTypesDir + "/" + QString::number(index) + ".ico";
        WriteFile(path, EncodeIco(images));
        for (const QImage& image : ReadBack(path, images)) {
            written.push_back(image);
        }
    }
    return written;
}

void WriteSample(const QString& samplesDir) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kSampleQuality);
    writer.setOptimizedWrite(true);
    if (!writer.write(DrawSampleScene(kSampleWidth, kSampleHeight))) {
        Fail("sample.jpg: " + writer.errorString());
    }
    WriteFile(samplesDir + "/sample.jpg", bytes);
}

// The application icon as a PNG for each size and as SVG, drawn by the same code.
std::vector<QImage> WriteAppIcons(const QString& appIconDir) {
    std::vector<QImage> written;
    for (int size : kAppIconSizes) {
        const QImage icon = DrawAppIconImage(size);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!icon.save(&buffer, "png")) {
            Fail(appIconDir + ": cannot encode the " + QString::number(size) + " pixel icon");
        }
        WriteFile(appIconDir + "/orvview-" + QString::number(size) + ".png", bytes);
        if (size <= 32) {
            written.push_back(icon);
        }
    }
    QByteArray svg;
    QBuffer buffer(&svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kAppIconUnits, kAppIconUnits));
    generator.setViewBox(QRect(0, 0, kAppIconUnits, kAppIconUnits));
    generator.setTitle("Orv View");
    QPainter painter(&generator);
    DrawAppIcon(painter);
    painter.end();
    WriteFile(appIconDir + "/orvview.svg", svg);
    return written;
}

// A grey checkerboard sheet with every icon enlarged (nearest neighbour, so pixels stay
// visible) and under it at its real size, in a grid of a few columns.
void WritePreview(const QString& path, const std::vector<QImage>& icons) {
    constexpr int kEnlarged = 16 * 8;
    constexpr int kMargin = 12;
    constexpr int kColumns = 7;
    constexpr int kCellWidth = kEnlarged + kMargin;
    constexpr int kCellHeight = kEnlarged + 32 + 2 * kMargin;
    const int count = static_cast<int>(icons.size());
    const int rows = (count + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth + kMargin, rows * kCellHeight + kMargin,
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    for (int y = 0; y < sheet.height(); y += 8) {
        for (int x = 0; x < sheet.width(); x += 8) {
            const bool dark = ((x + y) / 8) % 2 != 0;
            painter.fillRect(x, y, 8, 8,
                             dark ? QColor(0xc8, 0xc8, 0xc8) : QColor(0xf0, 0xf0, 0xf0));
        }
    }
    for (int i = 0; i < count; ++i) {
        const QImage& icon = icons[i];
        const int left = kMargin + (i % kColumns) * kCellWidth;
        const int top = kMargin + (i / kColumns) * kCellHeight;
        const int scale = kEnlarged / icon.width();
        painter.drawImage(QRect(left, top, icon.width() * scale, icon.height() * scale), icon);
        painter.drawImage(QPoint(left, top + kEnlarged + kMargin), icon);
    }
    painter.end();
    if (!sheet.save(path, "png")) {
        Fail(path + ": cannot write the preview");
    }
}

int Run(const QStringList& arguments) {
    if (arguments.size() != 2 && !(arguments.size() == 4 && arguments[2] == "--preview")) {
        std::fprintf(stderr, "usage: make_icons DATA_DIR [--preview SHEET.png]\n");
        return 2;
    }
    RequireImageFormats();
    const QString dataDir = arguments[1];
    const QString iconsDir = dataDir + "/icons";
    const QString fileTypesDir = iconsDir + "/filetypes";
    const QString samplesDir = dataDir + "/samples";
    const QString appIconDir = dataDir + "/appicon";
    for (const QString& folder : {iconsDir, fileTypesDir, samplesDir, appIconDir}) {
        MakeFolder(folder);
    }

    std::vector<QImage> icons = WriteToolbarIcons(iconsDir);
    for (const QImage& icon : WriteFileTypeIcons(fileTypesDir)) {
        icons.push_back(icon);
    }
    for (const QImage& icon : WriteAppIcons(appIconDir)) {
        icons.push_back(icon);
    }
    WriteSample(samplesDir);
    if (arguments.size() == 4) {
        WritePreview(arguments[3], icons);
    }
    return 0;
}

} // namespace
} // namespace orv::icons

int main(int argc, char** argv) {
    // Drawing text needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    try {
        return orv::icons::Run(app.arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icons: %s\n", error.what());
        return 1;
    }
}
