// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace quorvel {

namespace {

// Supplies the icons of the commands and of the program. A command's icon comes from the desktop
// theme when the command has a theme name and the theme holds that icon; otherwise it is painted
// here, and a command without a drawing gets a null icon. The drawings are functions that paint on
// a square grid of this many units, with Y growing downwards, and one helper turns them into
// pixmaps of two sizes. No state is kept between calls, so an icon is built anew on each request.
constexpr int kSize = 24;

// Runs the same drawing at 24 and 48 pixels. The painter's scale maps grid point (12, 12) to pixel
// (24, 24) on the larger pixmap and widens the pens too, so a drawing never needs to know its
// size.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        // A new pixmap has undefined contents, so it must be cleared before shapes that leave gaps
        // are painted on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter);
        // The painter has to let go of the pixmap before the icon takes it; its destructor would
        // run after addPixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Round caps reach half the pen width past the end of a line: at width 1.6 a line ending at x = 22
// covers up to 22.8. Keep that margin inside the 24 units or the stroke is clipped.
QPen Pen(const QColor& color, double width = 1.6) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves its grey pen and white brush set on the painter, so callers choose their own pen before
// drawing on the sheet.
void Page(QPainter& p) {
    p.setPen(Pen(QColor(90, 90, 90), 1.2));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(15, 2.5);
    page.lineTo(19.5, 7);
    page.lineTo(19.5, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    p.drawPath(page);
}

void Round(QPainter& p, const QColor& fill, const QString& glyph) {
    p.setPen(Pen(fill.darker(130), 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    QFont font = p.font();
    font.setBold(true);
    // A size in pixels follows the painter's scale and not the screen's resolution, so the glyph
    // keeps its proportion to the disc: 14 pixels on the small pixmap, 28 on the large one.
    font.setPixelSize(14);
    p.setFont(font);
    // Text is drawn with the pen, which until here holds the darker outline colour.
    p.setPen(Qt::white);
    p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, glyph);
}

void Peak(QPainter& p, const QColor& color) {
    QPainterPath path;
    path.moveTo(3, 18);
    // The two halves mirror each other about x = 12. Their control points at (9, 5) and (15, 5)
    // lie level with the top, so the curves join there without a corner.
    path.cubicTo(9, 18, 9, 5, 12, 5);
    path.cubicTo(15, 5, 15, 18, 21, 18);
    p.setPen(Pen(color, 1.8));
    // A path is filled even when it is open, so a brush left by the caller would colour the area
    // under the curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Each drawing starts with a fresh painter, so pens and brushes set for one icon or size do not
// carry over to another. A command that is not listed gets a null icon.
QIcon DrawnIcon(int command) {
    switch (command) {
        case cmd::Open:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(150, 110, 20), 1.2));
                p.setBrush(QColor(240, 200, 90));
                p.drawRect(QRectF(2.5, 6.5, 19, 13));
                p.setBrush(QColor(250, 220, 120));
                QPolygonF flap{{2.5, 19.5}, {6.5, 10.5}, {22.5, 10.5}, {21.5, 19.5}};
                p.drawPolygon(flap);
            });
        case cmd::Append:
            return Drawn([](QPainter& p) {
                Page(p);
                p.setPen(Pen(QColor(0, 130, 0), 2.4));
                // The arms cross at (12, 13.5) and reach 4.5 units each way.
                p.drawLine(QPointF(12, 9), QPointF(12, 18));
                p.drawLine(QPointF(7.5, 13.5), QPointF(16.5, 13.5));
            });
        case cmd::Start:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(0, 110, 0), 1.2));
                p.setBrush(QColor(40, 170, 40));
                p.drawPolygon(QPolygonF{{6, 3.5}, {20, 12}, {6, 20.5}});
            });
        case cmd::Stop:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(140, 0, 0), 1.2));
                p.setBrush(QColor(210, 40, 40));
                p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
            });
        case cmd::PulseParams:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(0, 60, 160)));
                // Each level appears twice, at the start and end of its tread, which keeps the
                // risers vertical. The line climbs from y = 20 to y = 4.
                p.drawPolyline(QPolygonF{{2, 20},
                                         {6, 20},
                                         {6, 15},
                                         {9, 15},
                                         {9, 12},
                                         {11, 12},
                                         {11, 9},
                                         {14, 9},
                                         {14, 6},
                                         {16, 6},
                                         {16, 4},
                                         {22, 4}});
            });
        case cmd::LinearParams:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(0, 60, 160)));
                p.drawPolyline(QPolygonF{{2, 20}, {12, 4}, {22, 20}});
            });
        case cmd::Accessories:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(80, 80, 80), 1.4));
                p.setBrush(QColor(180, 190, 200));
                p.drawEllipse(QRectF(4, 14, 16, 7));
                p.drawLine(QPointF(12, 3), QPointF(12, 15));
                p.drawLine(QPointF(7, 17.5), QPointF(17, 17.5));
            });
        case cmd::CgmdeTest:
            return Drawn([](QPainter& p) {
                QPainterPath drop;
                drop.moveTo(12, 3);
                // The outline is symmetric about x = 12, so a point changed on one side needs its
                // mirror: 19 pairs with 5, and 15.5 with 8.5.
                drop.cubicTo(16, 10, 19, 13, 19, 16);
                drop.cubicTo(19, 20, 15.5, 22, 12, 22);
                drop.cubicTo(8.5, 22, 5, 20, 5, 16);
                drop.cubicTo(5, 13, 8, 10, 12, 3);
                p.setPen(Pen(QColor(90, 90, 110), 1.2));
                p.setBrush(QColor(190, 195, 210));
                p.drawPath(drop);
            });
        case cmd::Smoothing:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(160, 160, 160), 1.2));
                p.drawPolyline(QPolygonF{{2, 16},
                                         {4, 11},
                                         {6, 17},
                                         {8, 9},
                                         {10, 15},
                                         {12, 8},
                                         {14, 14},
                                         {16, 9},
                                         {18, 15},
                                         {20, 10},
                                         {22, 14}});
                // Drawn last so that the smooth curve lies over the grey zigzag.
                Peak(p, QColor(0, 60, 160));
            });
        case cmd::BackgroundGeneration:
            return Drawn([](QPainter& p) {
                Peak(p, QColor(0, 60, 160));
                QPen dash = Pen(QColor(128, 0, 128), 1.4);
                dash.setStyle(Qt::DashLine);
                p.setPen(dash);
                p.drawLine(QPointF(2, 19), QPointF(22, 17));
            });
        case cmd::CalibrationData:
            return Drawn([](QPainter& p) {
                p.setPen(Pen(QColor(60, 60, 60), 1.2));
                p.drawLine(QPointF(3, 3), QPointF(3, 21));
                p.drawLine(QPointF(3, 21), QPointF(21, 21));
                p.setPen(Pen(QColor(200, 0, 0), 1.4));
                p.drawLine(QPointF(4, 19), QPointF(21, 5));
                p.setBrush(QColor(0, 60, 160));
                // Without this the red pen of the line would outline the dots. They sit within
                // about half a unit of the line: at x = 11 it passes y = 13.2 and the dot is at
                // 13.5.
                p.setPen(Qt::NoPen);
                for (QPointF point :
                     {QPointF(7, 16), QPointF(11, 13.5), QPointF(15, 9.5), QPointF(19, 7)}) {
                    p.drawEllipse(point, 1.8, 1.8);
                }
            });
        case cmd::ReportSettings:
            return Drawn([](QPainter& p) {
                Page(p);
                p.setPen(Pen(QColor(120, 120, 120), 1.0));
                for (double y : {8.0, 11.0, 14.0, 17.0})
                    p.drawLine(QPointF(8, y), QPointF(16.5, y));
            });
        case cmd::Undo:
            return Drawn([](QPainter& p) {
                QPainterPath arc;
                arc.moveTo(7, 9);
                arc.cubicTo(14, 4, 22, 9, 19, 16);
                arc.cubicTo(17.5, 19, 14, 20, 11, 19.5);
                p.setPen(Pen(QColor(0, 60, 160), 2.0));
                p.setBrush(Qt::NoBrush);
                p.drawPath(arc);
                p.setBrush(QColor(0, 60, 160));
                // The head covers the start of the arc at (7, 9), hiding its round cap; the arc's
                // pen is still set and thickens the head by one unit all round.
                p.drawPolygon(QPolygonF{{3, 9}, {9, 4.5}, {9.5, 12.5}});
            });
        case cmd::About:
            return Drawn([](QPainter& p) { Round(p, QColor(30, 100, 190), QStringLiteral("i")); });
        case cmd::HelpTopics:
            return Drawn([](QPainter& p) { Round(p, QColor(30, 140, 90), QStringLiteral("?")); });
        default:
            return QIcon();
    }
}

// The names follow the freedesktop icon naming convention. Null means that the command has no
// theme counterpart and goes straight to its drawing.
const char* ThemeName(int command) {
    switch (command) {
        case cmd::Open:
            return "document-open";
        case cmd::Start:
            return "media-playback-start";
        case cmd::Stop:
            return "media-playback-stop";
        case cmd::Undo:
            return "edit-undo";
        case cmd::About:
            return "help-about";
        case cmd::HelpTopics:
            return "help-contents";
        default:
            return nullptr;
    }
}

}  // namespace

QIcon CommandIcon(int command) {
    const char* name = ThemeName(command);
    // The null test must come first, as the name is converted next. Asking the theme beforehand
    // lets a missing icon fall back to the drawing, where fromTheme alone would give a null icon.
    if (name != nullptr && QIcon::hasThemeIcon(QString::fromLatin1(name))) {
        return QIcon::fromTheme(QString::fromLatin1(name));
    }
    return DrawnIcon(command);
}

QIcon ProgramIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(Pen(QColor(40, 40, 60), 1.2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 3, 3);
        // Peak switches the brush off, so the frame has to be filled before this call.
        Peak(p, QColor(200, 0, 0));
    });
}

}  // namespace quorvel
