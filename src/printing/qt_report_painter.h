// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <functional>

#include "reports/report_painter.h"

class QPainter;

namespace quorvel {

// The report font: a sans serif with the metrics of the laboratory printers' usual one where
// installed, else the system's sans serif; pixelHeight in device pixels.
QFont ReportFont(double pixelHeight);

// ReportPainter on a QPainter whose device has dotsPerInch pixels per inch; page units
// (0.1 mm) are turned into device pixels here, so text stays text (selectable in a PDF).
// newPage starts the next page of the device and gives false when it could not.
class QtReportPainter : public ReportPainter {
  public:
    QtReportPainter(QPainter& painter, double dotsPerInch, std::function<bool()> newPage);

    void SetPen(ReportColor color, int width) override;
    void Line(ReportPoint from, ReportPoint to) override;
    void Rectangle(const ReportRect& rect) override;
    void Polyline(std::span<const ReportPoint> points) override;
    void Ellipse(const ReportRect& bounds) override;
    void Text(const ReportRect& box, TextAlign align, const std::string& text, int height) override;
    void NewPage() override;

    // False once the device refused a new page; the rest of the report is then dropped.
    bool Ok() const { return ok_; }

  private:
    double Px(int units) const { return units * scale_; }

    QPainter& painter_;
    double scale_;
    std::function<bool()> newPage_;
    bool ok_ = true;
};

}  // namespace quorvel
