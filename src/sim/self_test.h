// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's self-test: a fixed set of measurements run through the document, the analyzer
// link and a TCP socket against the simulated analyzer in this process, their peaks and plateaus
// compared with the closed-form theory. The command line and the window run the same test; it
// runs on the caller's event loop, one measurement after another, and never blocks it.

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "sim/self_test_cases.h"

namespace quorvel::sim {

class SelfTest : public QObject {
    Q_OBJECT
  public:
    // The program's fixed set of measurements.
    explicit SelfTest(QObject* parent = nullptr);
    // Another set (tests of the self-test itself).
    explicit SelfTest(std::vector<SelfTestCase> cases, QObject* parent = nullptr);
    ~SelfTest() override;

    // Begins the first measurement and returns at once; Finished follows on the event loop.
    void Start();
    bool IsRunning() const { return running_; }
    int CaseCount() const;
    int CasesDone() const { return caseIndex_; }
    const std::vector<SelfTestRow>& Rows() const { return rows_; }
    bool AllPassed() const;

    // The rows as a fixed-width text table with a closing verdict line.
    static std::string FormatTable(const std::vector<SelfTestRow>& rows);

  Q_SIGNALS:
    void RowsChanged();
    void Finished(bool passed);

  private:
    struct Running;
    void StartCase();
    void Poll();
    void EndCase(const std::string& error);

    std::vector<SelfTestCase> cases_;
    std::unique_ptr<Running> current_;
    std::unique_ptr<Running> retired_;
    std::vector<SelfTestRow> rows_;
    QTimer poll_;
    int caseIndex_ = 0;
    bool running_ = false;
};

}  // namespace quorvel::sim
