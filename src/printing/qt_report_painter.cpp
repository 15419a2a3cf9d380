// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/qt_report_painter.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

namespace quorvel {

namespace {
// Draws report primitives through QPainter, converting report units of 0.1 mm to device dots. The
// constructor derives the scale from the resolution, and the drawing methods convert their
// coordinates with it. All of them share ok_: after a failed page change nothing more is drawn, so
// later content cannot land on the wrong page, and the caller learns of it from Ok() at the end.
constexpr double kUnitsPerInch = 254.0;  // 0.1 mm
}  // namespace

// The size is set in pixels, so it follows the caller's scaling and not the device's own point
// conversion. It is kept at 1 or more because Qt does not accept a pixel size of zero.
QFont ReportFont(double pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(pixelHeight)));
    return font;
}

// At 300 dots per inch scale_ is 300 / 254, about 1.18 dots for each 0.1 mm. The painter is held
// by reference and must already be active, since its hints, brush and pen are set here.
QtReportPainter::QtReportPainter(QPainter& painter, double dotsPerInch,
                                 std::function<bool()> newPage)
    : painter_(painter), scale_(dotsPerInch / kUnitsPerInch), newPage_(std::move(newPage)) {
    painter_.setRenderHint(QPainter::Antialiasing);
    // Without a brush, rectangles and ellipses are outlines and do not cover what was drawn
    // beneath them.
    painter_.setBrush(Qt::NoBrush);
    SetPen(kReportBlue, 1);
}

void QtReportPainter::SetPen(ReportColor color, int width) {
    QPen pen(QColor(color.red, color.green, color.blue));
    pen.setStyle(Qt::SolidLine);
    // A thin line on a coarse device would come out below one dot, so the width is held at 1 or
    // more.
    pen.setWidthF(std::max(1.0, Px(width)));
    painter_.setPen(pen);
}

void QtReportPainter::Line(ReportPoint from, ReportPoint to) {
    if (!ok_) return;
    painter_.drawLine(QPointF(Px(from.x), Px(from.y)), QPointF(Px(to.x), Px(to.y)));
}

void QtReportPainter::Rectangle(const ReportRect& r) {
    if (!ok_) return;
    painter_.drawRect(QRectF(QPointF(Px(r.left), Px(r.top)), QPointF(Px(r.right), Px(r.bottom))));
}

// The line stays open: the last point is not joined to the first.
void QtReportPainter::Polyline(std::span<const ReportPoint> points) {
    if (!ok_) return;
    QPolygonF polygon;
    for (const ReportPoint& p : points) polygon << QPointF(Px(p.x), Px(p.y));
    painter_.drawPolyline(polygon);
}

void QtReportPainter::Ellipse(const ReportRect& r) {
    if (!ok_) return;
    painter_.drawEllipse(
        QRectF(QPointF(Px(r.left), Px(r.top)), QPointF(Px(r.right), Px(r.bottom))));
}

// height is in report units like the box. The painter's state is saved and restored around the
// drawing, so the pen set by SetPen() still applies to the lines that follow.
void QtReportPainter::Text(const ReportRect& box, TextAlign align, const std::string& text,
                           int height) {
    if (!ok_ || text.empty()) return;
    // Texts are black whatever pen the lines use.
    painter_.save();
    painter_.setPen(Qt::black);
    painter_.setFont(ReportFont(Px(height)));
    Qt::Alignment flags = Qt::AlignTop;
    flags |= align == TextAlign::Left     ? Qt::AlignLeft
             : align == TextAlign::Centre ? Qt::AlignHCenter
                                          : Qt::AlignRight;
    const QRectF rect(QPointF(Px(box.left), Px(box.top)), QPointF(Px(box.right), Px(box.bottom)));
    // Texts wider than their box run over it rather than disappear.
    painter_.drawText(rect, static_cast<int>(flags) | Qt::TextDontClip | Qt::TextSingleLine,
                      QString::fromStdString(text));
    painter_.restore();
}

// Once a page change has failed it is not tried again. Without a callback, drawing simply
// continues on the same page and ok_ stays true.
void QtReportPainter::NewPage() {
    if (ok_ && newPage_) ok_ = newPage_();
}

}  // namespace quorvel
