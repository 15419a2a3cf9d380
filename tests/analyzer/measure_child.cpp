// SPDX-License-Identifier: GPL-3.0-or-later
// Measures through the document, one point a millisecond, until it is killed; used by the
// journal's kill test. Prints "point steady-ns current" for every completed point.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

#include "analyzer/fake_transport.h"
#include "document/cquorvel_doc.h"
#include "document/scripted_operator.h"

int main(int argc, char** argv) {
    using namespace quorvel;
    if (argc != 2) {
        std::fprintf(stderr, "usage: measure_child DATA-FOLDER\n");
        return 2;
    }
    test::ScriptedOperator op;
    test::FakeTransport transport;
    View view;
    CQuorvelDoc doc(op);
    doc.AddView(&view);
    doc.Measurement().SetAnalyzerTransport(&transport);
    doc.Measurement().SetDataFolder(argv[1]);
    CurveParams& set = doc.Measurement().MeasurementParams().pulse;
    set[slot::StartPotential] = -1500;
    set[slot::EndPotential] = 1500;
    set[slot::StepOrRate] = 1;
    if (!doc.Measurement().StartMeasurement()) return 3;
    const Curve& curve = *doc.Measurement().Measurement().run.CurveAt(0);
    const int points = curve.GetParam(slot::PointCount);
    const int samples = curve.GetParam(slot::PulseTime);
    transport.Deliver(protocol::EncodeZeroLevel(0));
    int printed = 0;
    for (int p = 0; p < points; ++p) {
        const auto value = static_cast<int16_t>(100 + p % 97);
        transport.Deliver(
            protocol::EncodePulseSamples(false, p, 0, std::vector<int16_t>(samples, value)));
        doc.Measurement().MeasurementRepainted();
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        for (; printed < curve.GetCount(); ++printed)
            std::printf("%d %" PRId64 " %a\n", printed, ns, curve.GetCurrent(printed));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("end\n");
    std::fflush(stdout);
    // The test kills the child before this; a child that got here ran out of points.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 4;
}
