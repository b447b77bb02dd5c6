// rehearse-make-pictures TABLE OUTPUT-FOLDER
// Renders every row of the picture table (see its header) to OUTPUT-FOLDER/<path>.png: the
// background colour with the label centred in Noto Sans / Noto Sans CJK, as large as fits,
// or, for a row with a room style, an equirectangular panorama of that room (see room.h).
// The folder is emptied first, so a row taken out of the table leaves no stale picture.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

#include "apps/rehearse/pictures/room.h"

namespace {

bool parseColour(const QString& text, QColor& out) {
  // #rrggbb or #rrggbbaa; QColor reads eight digits as #aarrggbb, so alpha is moved first.
  if (!text.startsWith('#') || (text.size() != 7 && text.size() != 9)) return false;
  QString argb = text.size() == 9 ? "#" + text.mid(7, 2) + text.mid(1, 6) : text;
  out = QColor::fromString(argb);
  return out.isValid();
}

QFont labelFont(const QString& label, const QSize& size) {
  QFont font;
  font.setFamilies({"Noto Sans", "Noto Sans CJK TC", "Noto Sans CJK SC"});
  font.setBold(true);
  // The largest size, up to 42 % of the height, at which the label fits 88 % of the width.
  int pixels = std::max(8, int(size.height() * 0.42));
  for (; pixels > 8; pixels -= 2) {
    font.setPixelSize(pixels);
    if (QFontMetricsF(font).horizontalAdvance(label) <= size.width() * 0.88) break;
  }
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: rehearse-make-pictures TABLE OUTPUT-FOLDER\n");
    return 2;
  }
  QFile table(QString::fromLocal8Bit(argv[1]));
  if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "rehearse-make-pictures: cannot read %s\n", argv[1]);
    return 1;
  }
  QDir out(QString::fromLocal8Bit(argv[2]));
  out.removeRecursively();
  out.mkpath(".");

  QTextStream in(&table);
  in.setEncoding(QStringConverter::Utf8);
  int lineNumber = 0, made = 0, failures = 0;
  while (!in.atEnd()) {
    QString line = in.readLine();
    ++lineNumber;
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    QStringList cells = line.split('\t');
    auto fail = [&](const char* why) {
      std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNumber, why);
      ++failures;
    };
    if (cells.size() < 5) {
      fail("expected path, width, height, background, foreground and label separated by tabs");
      continue;
    }
    bool wOk = false, hOk = false;
    QSize size(cells[1].toInt(&wOk), cells[2].toInt(&hOk));
    QColor background, foreground;
    if (!wOk || !hOk || size.width() <= 0 || size.height() <= 0 || size.width() > 8192 || size.height() > 8192) {
      fail("width and height must be whole numbers from 1 to 8192");
      continue;
    }
    if (!parseColour(cells[3], background) || !parseColour(cells[4], foreground)) {
      fail("colours must be #rrggbb or #rrggbbaa");
      continue;
    }
    QString path = cells[0];
    if (path.isEmpty() || path.startsWith('/') || path.contains("..")) {
      fail("the path must be relative and stay inside the picture folder");
      continue;
    }
    QString label = cells.size() > 5 ? cells[5] : QString();
    QString style = cells.size() > 6 ? cells[6] : QString();
    std::optional<RoomKind> room = style.isEmpty() ? std::nullopt : roomKind(style);
    if (!style.isEmpty() && !room) {
      fail("the style must be empty or room:meeting, room:hall or room:booth");
      continue;
    }

    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(background);
    if (room) {
      paintRoom(image, *room, background, foreground, label);
    } else if (!label.isEmpty()) {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.setFont(labelFont(label, size));
      painter.setPen(foreground);
      painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, label);
    }
    QString file = out.filePath(path + ".png");
    QDir().mkpath(QFileInfo(file).path());
    if (!image.save(file, "PNG")) {
      fail("cannot write the picture");
      continue;
    }
    ++made;
  }
  std::printf("rehearse-make-pictures: %d pictures in %s\n", made, argv[2]);
  return failures ? 1 : 0;
}
