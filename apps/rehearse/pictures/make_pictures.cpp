// rehearse-make-pictures TABLE OUTPUT-FOLDER
// Renders every row of the picture table (see its header) to OUTPUT-FOLDER/<path>.png: the
// background colour with the label centred in Noto Sans / Noto Sans CJK, as large as fits.
// A label of several cells ("\n" between rows, "|" between the cells of a row) is drawn as a
// grid of cards, one per cell, all in one type size, for the pictures that controls lie on (a
// list of modules, a menu); a cell marked with a leading "*" is highlighted, an empty cell
// leaves a gap. A row with a room style is an equirectangular panorama of that room (see
// room.h). The folder is emptied first, so a row taken out of the table leaves no stale
// picture.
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
#include <algorithm>
#include <cstdio>
#include <vector>

#include "apps/rehearse/pictures/room.h"

namespace {

bool parseColour(const QString& text, QColor& out) {
  // #rrggbb or #rrggbbaa; QColor reads eight digits as #aarrggbb, so alpha is moved first.
  if (!text.startsWith('#') || (text.size() != 7 && text.size() != 9)) return false;
  QString argb = text.size() == 9 ? "#" + text.mid(7, 2) + text.mid(1, 6) : text;
  out = QColor::fromString(argb);
  return out.isValid();
}

QFont labelFont(const QString& label, const QSizeF& size) {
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

struct Cell {
  QRectF rect;
  QString text;
  bool highlighted = false;
};

std::vector<Cell> cellsOf(const QString& label, const QSize& size) {
  std::vector<Cell> cells;
  QStringList rows = label.split("\\n");
  for (int r = 0; r < rows.size(); ++r) {
    QStringList columns = rows[r].split('|');
    double width = double(size.width()) / columns.size(), height = double(size.height()) / rows.size();
    for (int c = 0; c < columns.size(); ++c) {
      Cell cell{QRectF(c * width, r * height, width, height), columns[c]};
      if (cell.text.startsWith('*')) {
        cell.highlighted = true;
        cell.text.remove(0, 1);
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

// One type size for every cell: the largest at which each fits its card.
void drawGrid(QPainter& painter, const std::vector<Cell>& cells, const QColor& background,
              const QColor& foreground) {
  const double inset = 12;
  int pixels = 1 << 12;
  for (const Cell& cell : cells)
    if (!cell.text.isEmpty())
      pixels = std::min(pixels, labelFont(cell.text, cell.rect.size() * 0.9).pixelSize());
  QFont font = labelFont(QString(), QSizeF(1, 1));
  font.setPixelSize(pixels);
  painter.setFont(font);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor card = foreground;
  card.setAlphaF(0.12f);
  for (const Cell& cell : cells) {
    if (cell.text.isEmpty()) continue;
    QRectF box = cell.rect.adjusted(inset, inset, -inset, -inset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cell.highlighted ? foreground : card);
    painter.drawRoundedRect(box, 24, 24);
    painter.setPen(cell.highlighted ? background : foreground);
    painter.drawText(box, Qt::AlignCenter, cell.text);
  }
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
  // What each picture says, for the screen reader: the runtime cannot read a picture's text.
  QString labels = "# path\tlabel, written with the pictures\n";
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
    std::vector<Cell> grid = cellsOf(label, size);
    if (room) {
      paintRoom(image, *room, background, foreground, label);
    } else if (grid.size() > 1 || (grid.size() == 1 && grid[0].highlighted)) {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      drawGrid(painter, grid, background, foreground);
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
    if (!label.isEmpty()) labels += path + '\t' + label + '\n';
    ++made;
  }
  QFile labelFile(out.filePath("labels.tsv"));
  if (!labelFile.open(QIODevice::WriteOnly) || labelFile.write(labels.toUtf8()) < 0) {
    std::fprintf(stderr, "rehearse-make-pictures: cannot write labels.tsv\n");
    ++failures;
  }
  std::printf("rehearse-make-pictures: %d pictures in %s\n", made, argv[2]);
  return failures ? 1 : 0;
}
