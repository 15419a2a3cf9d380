// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "reports/report_painter.h"

namespace quorvel::test {

// Records every drawing call with the page it fell on, so a layout can be checked position by
// position without a printer.
class RecordingPainter : public ReportPainter {
  public:
    struct TextCall {
        int page;
        ReportRect box;
        TextAlign align;
        std::string text;
        int height;
    };
    struct ShapeCall {
        int page;
        ReportRect rect;  // a line's end points are (left, top) and (right, bottom)
        ReportColor color;
        int width;
    };

    void SetPen(ReportColor color, int width) override {
        color_ = color;
        width_ = width;
    }
    void Line(ReportPoint from, ReportPoint to) override {
        lines.push_back({page, {from.x, from.y, to.x, to.y}, color_, width_});
    }
    void Rectangle(const ReportRect& rect) override {
        rectangles.push_back({page, rect, color_, width_});
    }
    void Polyline(std::span<const ReportPoint> points) override {
        for (size_t k = 1; k < points.size(); ++k) Line(points[k - 1], points[k]);
    }
    void Ellipse(const ReportRect& bounds) override {
        ellipses.push_back({page, bounds, color_, width_});
    }
    void Text(const ReportRect& box, TextAlign align, const std::string& text,
              int height) override {
        texts.push_back({page, box, align, text, height});
    }
    void NewPage() override { ++page; }

    // The first text call equal to text, or nullptr.
    const TextCall* Find(const std::string& text) const {
        for (const TextCall& call : texts)
            if (call.text == text) return &call;
        return nullptr;
    }
    // The first text call that starts with prefix, or nullptr.
    const TextCall* FindPrefix(const std::string& prefix) const {
        for (const TextCall& call : texts)
            if (call.text.rfind(prefix, 0) == 0) return &call;
        return nullptr;
    }
    std::vector<const TextCall*> OnPage(int p) const {
        std::vector<const TextCall*> out;
        for (const TextCall& call : texts)
            if (call.page == p) out.push_back(&call);
        return out;
    }

    int page = 1;
    std::vector<TextCall> texts;
    std::vector<ShapeCall> lines;
    std::vector<ShapeCall> rectangles;
    std::vector<ShapeCall> ellipses;

  private:
    ReportColor color_{};
    int width_ = 0;
};

}  // namespace quorvel::test
