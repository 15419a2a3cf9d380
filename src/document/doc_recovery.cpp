// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal of the document's measurements: written while a measurement runs,
// offered back at the next start when a crash or a kill ended the program before its curves
// were saved.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/curve_params.h"
#include "document/cquorvel_doc.h"

namespace quorvel {

namespace {

void RemoveJournals(const std::vector<std::string>& paths) {
    std::error_code ec;
    for (const std::string& path : paths) std::filesystem::remove(path, ec);
}

}  // namespace

void MeasurementArea::SetDataFolder(const std::string& folder) {
    Measurement().dataFolder = folder;
}

void MeasurementArea::StartJournal() {
    MeasurementState& m = Measurement();
    m.journaled.assign(static_cast<size_t>(m.run.CurveCount()), 0);
    // Without a journal the measurement still runs; only its recovery after a crash is lost.
    if (m.dataFolder.empty() || !m.journal.Open(NewJournalPath(m.dataFolder))) return;
    for (int k = 0; k < m.run.CurveCount(); ++k) {
        // The journal keeps the date and time of the start: a recovered curve was measured
        // then, not when it is saved.
        Curve stamped(0);
        stamped.SetParams(m.run.CurveAt(k)->Params());
        stamped.StampDateTime();
        m.journal.AddCurve(k, stamped.Params());
    }
    m.journal.Flush();
}

void MeasurementArea::JournalNewPoints() {
    MeasurementState& m = Measurement();
    if (!m.journal.IsOpen()) return;
    const int count = std::min(m.run.CurveCount(), static_cast<int>(m.journaled.size()));
    for (int k = 0; k < count; ++k) {
        const Curve& c = *m.run.CurveAt(k);
        int& done = m.journaled[static_cast<size_t>(k)];
        for (; done < c.GetCount(); ++done)
            m.journal.AddPoint(k, done, c.GetTime(done), c.GetPotential(done), c.GetCurrent(done));
    }
    m.journal.FlushIfDue();
}

void MeasurementArea::FlushJournalIfDue() {
    Measurement().journal.FlushIfDue();
}

void MeasurementArea::CloseJournal(bool keep) {
    MeasurementState& m = Measurement();
    if (keep) {
        m.journal.Finish();
    } else {
        m.journal.Remove();
    }
    m.journaled.clear();
}

bool MeasurementArea::OfferRecovery() {
    MeasurementState& m = Measurement();
    if (m.dataFolder.empty() || m.run.IsRunning() || m.run.CurveCount() > 0) return false;
    const std::vector<std::string> journals = AbandonedJournals(m.dataFolder);
    // A journal's curves stay together even when some measured nothing: their places name
    // them (channel, return sweep), and the empty ones are never kept or saved.
    std::vector<JournalCurve> curves;
    for (const std::string& path : journals) {
        std::vector<JournalCurve> read = ReadJournalFile(path);
        if (std::none_of(read.begin(), read.end(),
                         [](const JournalCurve& c) { return !c.current.empty(); }))
            continue;
        for (JournalCurve& c : read) curves.push_back(std::move(c));
    }
    if (curves.empty() ||
        !op_.AskYesNo("Odzyskać przerwany pomiar?", "Odzyskanie przerwanego pomiaru")) {
        RemoveJournals(journals);
        return false;
    }
    for (const JournalCurve& jc : curves) {
        const int capacity = std::max(1, static_cast<int>(jc.current.size()));
        Curve& c = *store_.PendingAt(store_.AddPending(capacity));
        c.SetParams(jc.params);
        for (size_t i = 0; i < jc.current.size(); ++i)
            c.AddPoint(jc.time[i], jc.potential[i], jc.current[i]);
    }
    const CurveParams& first = curves.front().params;
    if (store_.Count() == 0 && first[slot::Technique] != technique::LinearSweep)
        store_.SetUnitCode(UnitCodeFor(first[slot::CurrentRange], first[slot::Electrode]));
    m.run.AdoptPending();
    // The restored curves go through the save form of a measurement's end; cancelled, they stay
    // in the store unsaved and their journals stay for the next start.
    m.recovering = true;
    const bool saved = SaveMeasurement();
    m.recovering = false;
    if (!saved) KeepMeasurementCurves();
    m.run.DiscardCurves();
    if (saved) RemoveJournals(journals);
    RefreshViews();
    view_->FitGraph();
    return true;
}

}  // namespace quorvel
