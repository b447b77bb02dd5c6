// rehearse-make-pictures TOKENS TABLE OUTPUT-FOLDER
// Renders every row of the picture table (see its header) to OUTPUT-FOLDER/<path>.png, with
// the colours, corner radii and spacing of the design tokens file TOKENS: the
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
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "apps/rehearse/pictures/room.h"
#include "engine/design_tokens.h"

namespace {

namespace design = rehearse::design;

design::Tokens tokens;

QColor toQColor(rehearse::Color c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }
rehearse::Color fromQColor(const QColor& c) {
  return {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
}

// A colour token's name ("colour.brand") or, for the rooms' own paint, #rrggbb / #rrggbbaa.
bool parseColour(const QString& text, QColor& out) {
  std::string name = text.toStdString();
  auto colour = text.startsWith('#') ? design::parseHexColour(name) : tokens.colour(name);
  if (colour) out = toQColor(*colour);
  return bool(colour);
}

double token(const char* name) { return tokens.size(name).value_or(0); }
QColor tokenColour(const char* name) { return toQColor(tokens.colour(name).value_or(rehearse::Color{})); }

// Text over a colour that is not opaque lies on whatever the panel shows, so only text on an
// opaque colour can be checked here.
bool tooFaint(const QColor& text, const QColor& under) {
  return under.alpha() == 255 &&
         design::contrastRatio(fromQColor(text), fromQColor(under)) < design::minimumTextContrast;
}

QColor over(QColor top, const QColor& under) {
  double a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                          top.blueF() * a + under.blueF() * (1 - a), under.alphaF());
}

QFont textFont(bool bold) {
  QFont font;
  font.setFamilies({"Noto Sans", "Noto Sans CJK TC", "Noto Sans CJK SC"});
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// The largest size, up to 42 % of the height, at which the label fits 88 % of the width: for
// the pictures that are one big word (the splash, a slide), not for controls.
QFont labelFont(const QString& label, const QSizeF& size) {
  QFont font = textFont(true);
  int pixels = std::max(8, int(size.height() * 0.42));
  for (; pixels > 8; pixels -= 2) {
    font.setPixelSize(pixels);
    if (QFontMetricsF(font).horizontalAdvance(label) <= size.width() * 0.88) break;
  }
  font.setPixelSize(pixels);
  return font;
}

// A type token's size, smaller only where the text would not fit the box on two lines; never
// below the smallest type size.
bool fitAt(const std::vector<QString>& texts, const QSizeF& box, int pixels, bool bold) {
  QFont font = textFont(bold);
  font.setPixelSize(pixels);
  QFontMetricsF metrics(font);
  return std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
    QRectF used = metrics.boundingRect(QRectF(QPointF(), box), Qt::TextWordWrap | Qt::AlignCenter, text);
    return used.width() <= box.width() && used.height() <= box.height();
  });
}

int fittedPixels(const std::vector<QString>& texts, const QSizeF& box, double size, bool bold) {
  int pixels = int(size), smallest = int(token("type.caption"));
  for (; pixels > smallest; pixels -= 2)
    if (fitAt(texts, box, pixels, bold)) break;
  return pixels;
}

// ---- icons: Material Icons, drawn by their ligature names ("play_arrow") ----------------

const char* const iconFamily = "Material Icons";

QFont iconFont(double pixels) {
  QFont font(iconFamily);
  font.setPixelSize(int(pixels));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// A name the font has no ligature for falls back to its letters, wider than one glyph.
bool knownIcon(const QString& name) {
  QFont font = iconFont(100);
  return QFontInfo(font).family() == iconFamily && QFontMetricsF(font).horizontalAdvance(name) <= 101;
}

void drawIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
  painter.setFont(iconFont(std::min(box.width(), box.height())));
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, name);
}

// ---- components -----------------------------------------------------------------------

// What a row's style asks for: a component, with an icon for those that take one.
struct Style {
  QString component;  // one of `components`; "" draws the label alone, as large as fits
  QString icon;
};

const QStringList components = {"",     "bar",  "heading", "body", "button", "button.secondary", "chip",
                                 "icon", "tile", "card",    "cards", "tabs", "list", "spinner"};

// The components drawn as a grid of cells ("\n" between rows, "|" between cells); in the
// others "\n" starts a new line of the label.
bool isGridStyle(const QString& component) {
  return component == "cards" || component == "tabs" || component == "list" || component == "body";
}

struct Cell {
  QRectF rect;
  QString text;
  bool highlighted = false;
  bool heading = false;  // "#": a heading over the cards, not one of them
  bool body = false;     // "_": a line of text, not a card
  QString icon;          // "@name " before the text: an icon over it
};

std::vector<Cell> cellsOf(const QString& label, const QSize& size) {
  std::vector<Cell> cells;
  QStringList rows = label.split("\\n");
  for (int r = 0; r < rows.size(); ++r) {
    QStringList columns = rows[r].split('|');
    double width = double(size.width()) / columns.size(), height = double(size.height()) / rows.size();
    for (int c = 0; c < columns.size(); ++c) {
      Cell cell{QRectF(c * width, r * height, width, height), columns[c]};
      for (bool* mark : {&cell.highlighted, &cell.heading, &cell.body}) {
        const char prefix = mark == &cell.highlighted ? '*' : mark == &cell.heading ? '#' : '_';
        if (cell.text.startsWith(prefix)) {
          *mark = true;
          cell.text.remove(0, 1);
        }
      }
      if (cell.text.startsWith('@')) {
        cell.icon = cell.text.section(' ', 0, 0).mid(1);
        cell.text = cell.text.section(' ', 1);
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}

// The cards' fill: the foreground faintly over the background.
QColor cardFill(const QColor& foreground) { return withAlpha(foreground, 0.10); }

void drawText(QPainter& painter, const QRectF& box, const QString& text, int pixels, bool bold, const QColor& colour,
              Qt::Alignment align = Qt::AlignCenter) {
  QFont font = textFont(bold);
  font.setPixelSize(pixels);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, align | Qt::TextWordWrap, text);
}

// A grid of cells in one type size. cards: each cell a card, the highlighted one filled;
// tabs: a segmented bar, the highlighted cell a filled pill, the others plain text; list:
// rows with a chevron, text at the start. "#" cells are headings and "_" cells lines of text,
// drawn without a card so they never look like something to tap.
// False when a control's words do not fit their cell even at the smallest type size: they would
// be cut at the cell's edge.
bool drawGrid(QPainter& painter, const std::vector<Cell>& cells, const Style& style, const QColor& background,
              const QColor& foreground) {
  const bool list = style.component == "list", tabs = style.component == "tabs";
  // Tabs and rows of small controls sit close together, so their words keep the cell's width.
  const double inset = token(tabs ? "space.xs" : "space.s"), padding = token(list ? "space.m" : "space.xs");
  const double radius = token(tabs ? "radius.l" : "radius.m");
  auto box = [&](const Cell& c) { return c.rect.adjusted(inset, inset, -inset, -inset); };
  auto textBox = [&](const Cell& c) {
    QRectF b = box(c).adjusted(padding, 0, -padding, 0);
    if (list && !c.heading && !c.body) b.adjust(token("space.s"), 0, -box(c).height() * 0.5, 0);
    return b;
  };
  std::vector<QString> controls, headings, lines;
  for (const Cell& c : cells) {
    if (c.text.isEmpty()) continue;
    (c.heading ? headings : c.body ? lines : controls).push_back(c.text);
  }
  QSizeF smallest(1e9, 1e9);
  for (const Cell& c : cells)
    if (!c.text.isEmpty()) smallest = smallest.boundedTo(textBox(c).size());
  int controlPixels = fittedPixels(controls, smallest, token("type.label"), true);
  const bool fits = fitAt(controls, smallest, controlPixels, true);
  int headingPixels = fittedPixels(headings, smallest, token("type.title"), true);
  int linePixels = fittedPixels(lines, smallest, token("type.body"), false);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Cell& c : cells) {
    if (c.text.isEmpty()) continue;
    const bool control = !c.heading && !c.body;
    if (control) {
      painter.setPen(Qt::NoPen);
      if (c.highlighted) painter.setBrush(foreground);
      else if (tabs) painter.setBrush(Qt::NoBrush);
      else painter.setBrush(cardFill(foreground));
      painter.drawRoundedRect(box(c), radius, radius);
    }
    const int pixels = c.heading ? headingPixels : c.body ? linePixels : controlPixels;
    QColor ink = c.highlighted ? background : foreground;
    Qt::Alignment align = list ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    QRectF text = textBox(c);
    if (!c.icon.isEmpty()) {
      // The icon and the text as one block, centred in the cell.
      double line = pixels * 1.4 * (control ? 1 : 2), gap = token("space.xs");
      double side = std::min(text.width() * 0.4, text.height() - line - gap);
      double top = text.center().y() - (side + gap + line) / 2;
      drawIcon(painter, c.icon, QRectF(text.center().x() - side / 2, top, side, side), ink);
      text = QRectF(text.left(), top + side + gap, text.width(), line);
    }
    drawText(painter, text, c.text, pixels, !c.body, ink, align);
    if (list && control) {
      double side = box(c).height() * 0.4;
      QRectF chevron(box(c).right() - token("space.l") - side, box(c).center().y() - side / 2, side, side);
      drawIcon(painter, "chevron_right", chevron, ink);
    }
  }
  return fits;
}

// A button: a rounded fill of the background colour, the label (after an icon, if any) in the
// label type size. An icon button is the icon alone.
void drawButton(QPainter& painter, const QSize& size, const Style& style, const QColor& background,
                const QColor& foreground, const QString& label) {
  QRectF box(QPointF(), size);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  // A chip (one of a row of choices, an exercise or a level) has its label in the smallest
  // size, so that every chip of the row has the same.
  const bool chip = style.component == "chip";
  const bool round = chip || style.component == "card";
  double radius = std::min(token(round ? "radius.l" : "radius.m"), size.height() / 2.0);
  if (style.component == "button.secondary") {
    // Secondary: the same shape, outlined in the label's colour.
    double line = 3;
    painter.setPen(QPen(foreground, line));
    box.adjust(line / 2, line / 2, -line / 2, -line / 2);
  }
  painter.drawRoundedRect(box, radius, radius);
  painter.setPen(Qt::NoPen);
  QRectF inner = box.adjusted(token("space.s"), token("space.s"), -token("space.s"), -token("space.s"));
  if (style.component == "icon") {
    double side = std::min(inner.width(), inner.height()) * 0.7;
    drawIcon(painter, style.icon, QRectF(inner.center() - QPointF(side, side) / 2, QSizeF(side, side)), foreground);
    return;
  }
  if (style.component == "tile") {
    // The icon over the label, one type size for every tile.
    QRectF iconBox(inner.left(), inner.top() + inner.height() * 0.08, inner.width(), inner.height() * 0.42);
    drawIcon(painter, style.icon, iconBox, foreground);
    QRectF textBox(inner.left(), iconBox.bottom() + token("space.s"), inner.width(), inner.bottom() - iconBox.bottom() - token("space.s"));
    drawText(painter, textBox, label, fittedPixels({label}, textBox.size(), token("type.label"), true), true, foreground);
    return;
  }
  // A chip's word is regular, as a row of choices reads best light.
  int pixels = fittedPixels({label}, inner.size(), token(chip ? "type.caption" : "type.label"), !chip);
  if (style.icon.isEmpty()) {
    drawText(painter, inner, label, pixels, !chip, foreground);
    return;
  }
  QFont font = textFont(true);
  font.setPixelSize(pixels);
  double iconSide = pixels * 1.2, gap = token("space.s");
  double width = iconSide + gap + QFontMetricsF(font).horizontalAdvance(label);
  double left = inner.center().x() - width / 2;
  drawIcon(painter, style.icon, QRectF(left, inner.center().y() - iconSide / 2, iconSide, iconSide), foreground);
  drawText(painter, QRectF(left + iconSide + gap, inner.top(), width - iconSide - gap, inner.height()), label, pixels,
           true, foreground, Qt::AlignLeft | Qt::AlignVCenter);
}

// The loading indicator: a ring with a bright arc; the app turns the picture while it waits.
void drawSpinner(QPainter& painter, const QSize& size, const QColor& background, const QColor& foreground) {
  painter.setRenderHint(QPainter::Antialiasing);
  double pen = std::min(size.width(), size.height()) * 0.1;
  QRectF ring = QRectF(QPointF(), size).adjusted(pen, pen, -pen, -pen);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(background, pen, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(ring);
  painter.setPen(QPen(foreground, pen, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(ring, 90 * 16, -110 * 16);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: rehearse-make-pictures TOKENS TABLE OUTPUT-FOLDER\n");
    return 2;
  }
  QFile tokensFile(QString::fromLocal8Bit(argv[1]));
  if (!tokensFile.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "rehearse-make-pictures: cannot read %s\n", argv[1]);
    return 1;
  }
  design::ParsedTokens parsed = design::parseTokens(tokensFile.readAll().toStdString());
  for (const std::string& error : parsed.errors) std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
  if (!parsed.errors.empty()) return 1;
  tokens = std::move(parsed.tokens);
  if (!QFontDatabase::families().contains(iconFamily)) {
    std::fprintf(stderr,
                 "rehearse-make-pictures: the icon font \"%s\" is not installed (Debian package "
                 "fonts-material-design-icons-iconfont, listed in deps/debian-packages.txt)\n",
                 iconFamily);
    return 1;
  }
  for (const char* name : {"space.xs", "space.s", "space.m", "space.l", "radius.m", "radius.l", "type.caption", "type.body",
                           "type.label", "type.title"})
    if (!tokens.size(name)) {
      std::fprintf(stderr, "%s: the pictures need the token %s\n", argv[1], name);
      return 1;
    }
  QFile table(QString::fromLocal8Bit(argv[2]));
  if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "rehearse-make-pictures: cannot read %s\n", argv[2]);
    return 1;
  }
  const char* tableName = argv[2];
  QDir out(QString::fromLocal8Bit(argv[3]));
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
      std::fprintf(stderr, "%s:%d: %s\n", tableName, lineNumber, why);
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
      fail("colours must be colour tokens (colour.brand) or #rrggbb / #rrggbbaa");
      continue;
    }
    QString path = cells[0];
    if (path.isEmpty() || path.startsWith('/') || path.contains("..")) {
      fail("the path must be relative and stay inside the picture folder");
      continue;
    }
    QString label = cells.size() > 5 ? cells[5] : QString();
    QString styleText = cells.size() > 6 ? cells[6] : QString();
    std::optional<RoomKind> room = styleText.startsWith("room:") ? roomKind(styleText) : std::nullopt;
    Style style = room ? Style{} : Style{styleText.section(':', 0, 0), styleText.section(':', 1)};
    if (styleText.startsWith("room:") ? !room : !components.contains(style.component)) {
      fail("the style must be empty, a component (bar, heading, body, button[:icon], "
           "button.secondary[:icon], chip, icon:name, tile:icon, card, cards, tabs, list, spinner) "
           "or room:meeting, room:hall or room:booth");
      continue;
    }
    if (room && !(tokens.colour("colour.stage") && tokens.colour("colour.onStage") && tokens.colour("colour.exit") &&
                  tokens.colour("colour.onAccent"))) {
      fail("a room's signs need colour.stage, colour.onStage, colour.exit and colour.onAccent");
      continue;
    }
    if ((style.component == "icon" || style.component == "tile") && style.icon.isEmpty()) {
      fail("an icon or a tile names its icon (icon:play_arrow)");
      continue;
    }
    std::vector<Cell> grid = cellsOf(label, size);
    if (!styleText.startsWith("room:") && !isGridStyle(style.component)) label.replace("\\n", "\n");
    bool unknownIcon = !style.icon.isEmpty() && !knownIcon(style.icon);
    for (const Cell& c : grid) unknownIcon |= !c.icon.isEmpty() && !knownIcon(c.icon);
    if (unknownIcon) {
      fail("Material Icons has no icon of that name");
      continue;
    }

    bool isGrid = isGridStyle(style.component) ||
                  (style.component.isEmpty() && (grid.size() > 1 || (grid.size() == 1 && grid[0].highlighted)));
    if (style.component == "body")
      for (Cell& c : grid) c.body = true;
    if (isGrid && style.component.isEmpty()) style.component = "cards";
    if (!room && !label.isEmpty()) {
      bool faint = false;
      if (isGrid) {
        QColor card = style.component == "tabs" ? background : over(cardFill(foreground), background);
        for (const Cell& c : grid) {
          if (c.text.isEmpty()) continue;
          faint |= c.highlighted ? tooFaint(background, foreground)
                                 : tooFaint(foreground, c.heading || c.body ? background : card);
        }
      } else {
        faint = tooFaint(foreground, background);
      }
      if (faint) {
        fail("the label's colour has a contrast below 4.5:1 on its background");
        continue;
      }
    }

    const bool drawnOnClear = style.component.startsWith("button") || style.component == "chip" ||
                              style.component == "icon" ||
                              style.component == "card" ||
                              style.component == "tile" || style.component == "spinner";
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(drawnOnClear ? QColor(Qt::transparent) : background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF whole(QPointF(), size);
    if (room) {
      painter.end();
      paintRoom(image, *room, background, foreground, label,
                {tokenColour("colour.stage"), tokenColour("colour.onStage"), tokenColour("colour.exit"),
                 tokenColour("colour.onAccent")});
    } else if (isGrid) {
      if (!drawGrid(painter, grid, style, background, foreground)) {
        fail("a control's words do not fit their cell at the smallest type size");
        continue;
      }
    } else if (style.component == "spinner") {
      drawSpinner(painter, size, background, foreground);
    } else if (drawnOnClear) {
      drawButton(painter, size, style, background, foreground, label);
    } else if (style.component == "bar" || style.component == "heading") {
      QRectF box = whole.adjusted(token("space.l"), 0, -token("space.l"), 0);
      drawText(painter, box, label, fittedPixels({label}, box.size(), token("type.title"), true), true, foreground);
    } else if (!label.isEmpty()) {
      painter.setFont(labelFont(label, size));
      painter.setPen(foreground);
      painter.drawText(whole, Qt::AlignCenter, label);
    }
    if (painter.isActive()) painter.end();
    QString file = out.filePath(path + ".png");
    QDir().mkpath(QFileInfo(file).path());
    if (!image.save(file, "PNG")) {
      fail("cannot write the picture");
      continue;
    }
    // One line a picture: a label drawn on two lines is written back with its line mark.
    if (!label.isEmpty()) labels += path + '\t' + QString(label).replace('\n', "\\n") + '\n';
    ++made;
  }
  QFile labelFile(out.filePath("labels.tsv"));
  if (!labelFile.open(QIODevice::WriteOnly) || labelFile.write(labels.toUtf8()) < 0) {
    std::fprintf(stderr, "rehearse-make-pictures: cannot write labels.tsv\n");
    ++failures;
  }
  std::printf("rehearse-make-pictures: %d pictures in %s\n", made, argv[3]);
  return failures ? 1 : 0;
}
