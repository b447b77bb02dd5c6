#include "apps/rehearse/pictures/room.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double eye = 1.2, ceiling = 3.2;

struct Room {
  double halfWidth, front, back;  // metres from the eye to the side walls, front and back walls
};

// Where a direction lands in the picture: longitude 0 (ahead, +z) in the middle.
QPointF pixel(const QImage& image, double x, double y, double z) {
  double lon = std::atan2(x, z), lat = std::atan2(y, std::hypot(x, z));
  return {image.width() * (0.5 + lon / (2 * pi)), image.height() * (0.5 - lat / pi)};
}

// How far the walls are along a longitude.
double wallDistance(const Room& room, double lon) {
  double s = std::sin(lon), c = std::cos(lon);
  double toSide = std::abs(s) > 1e-6 ? room.halfWidth / std::abs(s) : 1e9;
  double toEnd = c > 1e-6 ? room.front / c : c < -1e-6 ? room.back / -c : 1e9;
  return std::min(toSide, toEnd);
}

void paintShell(QPainter& p, const QImage& image, const Room& room, QColor wall, QColor floor, QColor top) {
  p.fillRect(image.rect(), wall);
  QPainterPath floorPath, ceilingPath;
  floorPath.moveTo(0, image.height());
  ceilingPath.moveTo(0, 0);
  for (int column = 0; column <= image.width(); column += 2) {
    double lon = (double(column) / image.width() - 0.5) * 2 * pi;
    double d = wallDistance(room, lon);
    floorPath.lineTo(column, image.height() * (0.5 + std::atan2(eye, d) / pi));
    ceilingPath.lineTo(column, image.height() * (0.5 - std::atan2(ceiling - eye, d) / pi));
  }
  floorPath.lineTo(image.width(), image.height());
  ceilingPath.lineTo(image.width(), 0);
  p.fillPath(floorPath, floor);
  p.fillPath(ceilingPath, top);
}

// A box standing on the floor, drawn as its front face.
void box(QPainter& p, const QImage& image, double x, double z, double width, double height, double base, QColor c) {
  QPointF a = pixel(image, x - width / 2, base + height - eye, z), b = pixel(image, x + width / 2, base - eye, z);
  p.fillRect(QRectF(a, b).normalized(), c);
}

// Far rows first, so that nearer ones stand in front of them.
void seats(QPainter& p, const QImage& image, double fromZ, double toZ, double rise, bool people, QColor c) {
  int rows = int((toZ - fromZ) / 1.0);
  for (int row = rows; row >= 0; --row) {
    double z = fromZ + row, base = rise * row;
    for (double x = -3.5; x <= 3.5; x += 0.7) {
      box(p, image, x, z + 0.25, 0.5, 0.9, base, c);
      if (people) {
        box(p, image, x, z, 0.42, 0.5, base + 0.55, QColor(60 + row * 20, 70, 110));
        QPointF head = pixel(image, x, base + 1.22 - eye, z);
        double r = image.height() * std::atan2(0.11, z) / pi;
        p.setBrush(QColor(230, 190, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(head, r, r);
      }
      box(p, image, x, z, 0.5, 0.45, base, c.darker(120));
    }
  }
}

// A sign on a wall: its text on a plate of its own, so it reads over any wall or seat, with a
// margin of half a line around it; " · " in a label starts a new line.
void sign(QPainter& p, const QImage& image, double lon, double lat, const QString& text, QColor plate, QColor ink,
          int pixels) {
  QFont font;
  font.setFamilies({"Noto Sans", "Noto Sans CJK TC", "Noto Sans CJK SC"});
  font.setBold(true);
  font.setPixelSize(pixels);
  p.setFont(font);
  QString lines = QString(text).replace(" · ", "\n");
  QPointF at(image.width() * (0.5 + lon / 360), image.height() * (0.5 - lat / 180));
  QRectF used = p.boundingRect(QRectF(at.x() - image.width() / 4.0, at.y() - pixels * 2, image.width() / 2.0, pixels * 4),
                               Qt::AlignCenter, lines);
  QRectF plateRect = used.adjusted(-pixels * 0.6, -pixels * 0.4, pixels * 0.6, pixels * 0.4);
  p.setPen(Qt::NoPen);
  p.setBrush(plate);
  p.drawRoundedRect(plateRect, pixels * 0.3, pixels * 0.3);
  p.setPen(ink);
  p.drawText(used, Qt::AlignCenter, lines);
}

}  // namespace

std::optional<RoomKind> roomKind(const QString& style) {
  if (style == "room:meeting") return RoomKind::Meeting;
  if (style == "room:hall") return RoomKind::Hall;
  if (style == "room:booth") return RoomKind::Booth;
  return std::nullopt;
}

void paintRoom(QImage& image, RoomKind kind, QColor wall, QColor accent, const QString& label, const RoomSigns& signs) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Room room = kind == RoomKind::Meeting ? Room{4.5, 7, 3} : Room{7, 12, 4};
  paintShell(p, image, room, wall, wall.darker(170), wall.lighter(130));
  int text = image.height() / 16;
  switch (kind) {
    case RoomKind::Meeting:
      box(p, image, 0, 1.6, 3.2, 0.75, 0, accent.darker(150));  // the meeting table
      seats(p, image, 2.6, 5.6, 0, true, accent);
      break;
    case RoomKind::Hall:
      box(p, image, 0, 1.2, 0.7, 1.15, 0, accent.darker(160));  // the lectern
      seats(p, image, 3, 10, 0.3, false, accent);
      break;
    case RoomKind::Booth:
      // The booth's window on the hall, the desk under it.
      seats(p, image, 4, 10, 0.25, true, accent);
      p.setPen(QPen(QColor(40, 40, 45), image.height() / 40.0));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(pixel(image, -1.2, 0.9, 1.0), pixel(image, 1.2, -0.3, 1.0)));
      box(p, image, 0, 0.8, 2.6, 0.75, 0, QColor(90, 70, 50));
      break;
  }
  // The room's name stands on a side wall only: above the front wall, where the scenes put
  // their monitors and panels, it runs across the ceiling over them.
  // Well clear of the booth's window frame ahead.
  sign(p, image, 105, 12, "EXIT", signs.exitPlate, signs.exitInk, text / 2);
  sign(p, image, -105, 12, label, signs.plate, signs.ink, text / 2);
}
