// Paints the program's icon and writes it as PNG, Windows ICO and macOS ICNS files, and as the
// PNG sizes a Linux desktop's icon theme holds (hicolor/NxN.png).
// Build the target tessarow_paint_icons and run it with the resources folder as its argument.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The sizes desktops look for in the hicolor theme (menus, panels, launchers, software centres).
const int HICOLOR_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// A rounded tile in the window's terracotta, holding a cream page of text lines whose middle line
// is marked like a search hit in a concordance, with a small bar chart in the lower corner.
QImage paint(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor("#cf7432"));
    tile.setColorAt(1, QColor("#9a4515"));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    p.fillPath(outline, tile);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#f8f3ec"));
    p.drawRoundedRect(QRectF(46, 40, 164, 176), 18, 18);

    const QColor ink("#8a6a55");
    const double widths[] = {120, 96, 0, 74, 60};
    for (int i = 0; i < 5; ++i) {
        const double y = 66 + i * 30;
        if (i == 2) {  // the hit line: context, the marked keyword, context
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(66, y, 30, 12), 6, 6);
            p.setBrush(QColor("#f2b24a"));
            p.drawRoundedRect(QRectF(102, y - 6, 52, 24), 8, 8);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(160, y, 30, 12), 6, 6);
            continue;
        }
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(66, y, widths[i], 12), 6, 6);
    }
    p.setBrush(QColor("#bf601f"));
    const double bars[] = {38, 26, 16};
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(156 + i * 16, 200 - bars[i], 11, bars[i]), 3, 3);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void put16(QByteArray& b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); }
void put32(QByteArray& b, quint32 v) { put16(b, int(v & 0xffff)), put16(b, int(v >> 16)); }
void put32be(QByteArray& b, quint32 v) {
    b.append(char(v >> 24)).append(char((v >> 16) & 0xff)).append(char((v >> 8) & 0xff)).append(char(v & 0xff));
}

// An uncompressed 32-bit icon image as ICO files hold them: bottom-up BGRA rows, then the mask.
QByteArray dib(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int s = image.width();
    QByteArray b;
    put32(b, 40), put32(b, s), put32(b, 2 * s), put16(b, 1), put16(b, 32);
    put32(b, 0), put32(b, 0), put32(b, 0), put32(b, 0), put32(b, 0), put32(b, 0);
    for (int y = s - 1; y >= 0; --y)
        for (int x = 0; x < s; ++x) put32(b, image.pixel(x, y));
    const int mask_row = ((s + 31) / 32) * 4;
    b.append(QByteArray(mask_row * s, '\0'));
    return b;
}

QByteArray ico(const QList<int>& sizes) {
    QList<QByteArray> images;
    for (int s : sizes) images << (s >= 256 ? png(paint(s)) : dib(paint(s)));
    QByteArray out;
    put16(out, 0), put16(out, 1), put16(out, int(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const int s = sizes[i] >= 256 ? 0 : sizes[i];
        out.append(char(s)).append(char(s)).append(char(0)).append(char(0));
        put16(out, 1), put16(out, 32), put32(out, quint32(images[i].size())), put32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const auto& image : images) out += image;
    return out;
}

QByteArray icns() {
    const QList<QPair<const char*, int>> entries = {{"icp4", 16},  {"icp5", 32},  {"ic07", 128},
                                                    {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
    QByteArray body;
    for (const auto& [type, size] : entries) {
        const QByteArray data = png(paint(size));
        body.append(type, 4);
        put32be(body, quint32(data.size() + 8));
        body += data;
    }
    QByteArray out("icns");
    put32be(out, quint32(body.size() + 8));
    return out + body;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Give the resources folder as the only argument.\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok = write(dir.filePath("tessarow.png"), png(paint(256))) &&
              write(dir.filePath("tessarow.ico"), ico({16, 24, 32, 48, 64, 256})) &&
              write(dir.filePath("tessarow.icns"), icns()) && dir.mkpath("hicolor");
    for (int size : HICOLOR_SIZES)
        ok = ok && write(dir.filePath(QString("hicolor/%1x%1.png").arg(size)), png(paint(size)));
    if (!ok) {
        std::fprintf(stderr, "The icon files could not be written.\n");
        return 1;
    }
    // Read the icon back the way the program does, so a broken file shows here and not later.
    const QIcon check(dir.filePath("tessarow.ico"));
    std::printf("tessarow.ico holds %d sizes\n", int(check.availableSizes().size()));
    return check.availableSizes().isEmpty() ? 1 : 0;
}
