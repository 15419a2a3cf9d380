// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

// Page coordinates of a report: 0.1 mm units from the top-left corner of the printable area,
// y growing downwards (a report lays its blocks out as distances from the top edge).
struct ReportPoint {
    int x = 0;
    int y = 0;
};

struct ReportRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ReportColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const ReportColor&) const = default;
};

inline constexpr ReportColor kReportBlue{0, 0, 255};
inline constexpr ReportColor kReportRed{255, 0, 0};

enum class TextAlign { Left, Centre, Right };

// What a report needs of a page: pens, lines, ellipses and single-line texts. The desktop
// program maps it onto a printer or a PDF file; the tests record the calls.
class ReportPainter {
  public:
    virtual ~ReportPainter() = default;
    // A solid pen; width in page units.
    virtual void SetPen(ReportColor color, int width) = 0;
    virtual void Line(ReportPoint from, ReportPoint to) = 0;
    virtual void Rectangle(const ReportRect& rect) = 0;
    virtual void Polyline(std::span<const ReportPoint> points) = 0;
    // The ellipse inscribed in bounds.
    virtual void Ellipse(const ReportRect& bounds) = 0;
    // One line of UTF-8 text placed at the top of box and aligned in it horizontally; height is
    // the font's height in page units. Text wider than the box is not clipped.
    virtual void Text(const ReportRect& box, TextAlign align, const std::string& text,
                      int height) = 0;
    // Ends the current page and starts the next one.
    virtual void NewPage() = 0;
};

}  // namespace quorvel
