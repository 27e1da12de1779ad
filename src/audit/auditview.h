#pragma once

#include "auditfigures.h"

#include <QString>
#include <QStringList>

// What the NFC-e audit shows on the window besides its two grids: its
// figures, the information memo, the two status-bar panels and the input
// focus after a listing. The main window implements it over its widgets;
// TAuditViewMemory keeps the same state in memory for verixa-cli and the
// tests.
class IAuditView {
public:
    virtual ~IAuditView() = default;

    // The audit's figures as they stand; called whenever they change, also
    // in the middle of a command (a listing zeroes its counts first).
    virtual void ShowFigures(const TAuditFigures& figures) = 0;

    virtual void MemoClear() = 0;
    virtual void MemoAdd(const QString& line) = 0;

    // Panel 0 shows the company name, panel 1 the database name.
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    // The listing hands the input focus to the start-date picker.
    virtual void FocusStartDate() = 0;
};

class TAuditViewMemory : public IAuditView {
public:
    void ShowFigures(const TAuditFigures& figures) override { figures_ = figures; }
    void MemoClear() override { memo_.clear(); }
    void MemoAdd(const QString& line) override { memo_.append(line); }
    void SetStatusPanel(int panel, const QString& text) override { (panel == 0 ? panel0_ : panel1_) = text; }
    void FocusStartDate() override {}

    // The figures last shown.
    const TAuditFigures& Figures() const { return figures_; }
    const QStringList& Memo() const { return memo_; }
    QString StatusPanel(int panel) const { return panel == 0 ? panel0_ : panel1_; }

private:
    TAuditFigures figures_;
    QStringList memo_;
    QString panel0_, panel1_;
};
