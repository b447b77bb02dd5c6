#pragma once
// Equirectangular panoramas of the practice rooms, drawn from a few boxes: the room's walls,
// floor and ceiling seen from a seated eye 1.2 m above the floor, rows of seats (with people
// in the meeting room), a lectern or an interpreting booth's window, and signs on the walls.
// Straight ahead is the middle of the picture; the label is on a sign on the left wall.
#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

enum class RoomKind { Meeting, Hall, Booth };

// The signs' plates and text: the room's name, and the exit.
struct RoomSigns {
  QColor plate, ink, exitPlate, exitInk;
};

std::optional<RoomKind> roomKind(const QString& style);
void paintRoom(QImage& image, RoomKind kind, QColor wall, QColor accent, const QString& label, const RoomSigns& signs);
