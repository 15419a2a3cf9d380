// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "document/view.h"

namespace quorvel {

// Every window that follows the document: the main form, and next to it a results window or a
// report preview. The commands talk to it as to one view; it passes each call on to all of
// them in the order they were added.
class ViewList : public View {
  public:
    // Adding a view twice or nullptr changes nothing; removing one not in the list neither.
    void Add(View* view) {
        if (view != nullptr && std::find(views_.begin(), views_.end(), view) == views_.end()) {
            views_.push_back(view);
        }
    }
    void Remove(View* view) {
        views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    }
    bool Empty() const { return views_.empty(); }

    void Refresh() override {
        Each([](View& v) { v.Refresh(); });
    }
    void AxisModeChanged(int mode, const std::string& caption) override {
        Each([&](View& v) { v.AxisModeChanged(mode, caption); });
    }
    void SetStatusText(const std::string& text) override {
        Each([&](View& v) { v.SetStatusText(text); });
    }
    void LockControls(bool locked) override {
        Each([&](View& v) { v.LockControls(locked); });
    }
    void RequestRepaint() override {
        Each([](View& v) { v.RequestRepaint(); });
    }
    void ShowPeakMarks() override {
        Each([](View& v) { v.ShowPeakMarks(); });
    }
    void ShowPrompt(const std::string& text) override {
        Each([&](View& v) { v.ShowPrompt(text); });
    }
    void MarkersChanged(bool reset) override {
        Each([&](View& v) { v.MarkersChanged(reset); });
    }
    void MarkerTrackingChanged() override {
        Each([](View& v) { v.MarkerTrackingChanged(); });
    }
    void FitGraph() override {
        Each([](View& v) { v.FitGraph(); });
    }
    void MarkerTaskCompleted(int task) override {
        Each([&](View& v) { v.MarkerTaskCompleted(task); });
    }
    void MeasurementModeChanged(bool measuring) override {
        Each([&](View& v) { v.MeasurementModeChanged(measuring); });
    }
    void AddMeasurementPlot(int index, Curve& curve) override {
        Each([&](View& v) { v.AddMeasurementPlot(index, curve); });
    }
    void RefreshMeasurementPoint(int curve, int point) override {
        Each([&](View& v) { v.RefreshMeasurementPoint(curve, point); });
    }
    void DrawMeasurementNow(int curve, int point) override {
        Each([&](View& v) { v.DrawMeasurementNow(curve, point); });
    }
    void RefreshFields() override {
        Each([](View& v) { v.RefreshFields(); });
    }

  private:
    // A copy, so that a view may add or remove views while it is being told something.
    template <typename F>
    void Each(F&& call) {
        const std::vector<View*> views = views_;
        for (View* view : views) {
            if (std::find(views_.begin(), views_.end(), view) != views_.end()) call(*view);
        }
    }
    std::vector<View*> views_;
};

}  // namespace quorvel
