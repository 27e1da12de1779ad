#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the NFC-e audit writes on the window besides its two grids: labels by
// component name, the visibility of the summary panel's parts, the
// information memo, the two status-bar panels and the input focus after a
// listing. The main window implements it over its widgets; TAuditViewMemory
// keeps the same state in memory for verixa-cli and the tests.
class IAuditView {
public:
    virtual ~IAuditView() = default;

    virtual void SetLabel(const QString& name, const QString& text) = 0;
    virtual QString Label(const QString& name) const = 0;
    // "Panel2" is the summary panel; "Label23" stands for the pair made of
    // the caption "DIFERENÇA:" and its amount, shown and hidden together.
    virtual void SetVisible(const QString& name, bool visible) = 0;

    virtual void MemoClear() = 0;
    virtual void MemoAdd(const QString& line) = 0;

    // Panel 0 shows the company name, panel 1 the database name.
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    // The listing hands the input focus to the start-date picker.
    virtual void FocusStartDate() = 0;
};

class TAuditViewMemory : public IAuditView {
public:
    void SetLabel(const QString& name, const QString& text) override;
    QString Label(const QString& name) const override;
    void SetVisible(const QString& name, bool visible) override;
    void MemoClear() override;
    void MemoAdd(const QString& line) override;
    void SetStatusPanel(int panel, const QString& text) override;
    void FocusStartDate() override {}

    // Labels in the order they were first set.
    const QStringList& LabelNames() const { return labelOrder_; }
    bool Visible(const QString& name) const;
    bool HasVisibility(const QString& name) const { return visible_.contains(name); }
    const QStringList& Memo() const { return memo_; }
    QString StatusPanel(int panel) const { return panel == 0 ? panel0_ : panel1_; }

private:
    QHash<QString, QString> labels_;
    QStringList labelOrder_;
    QHash<QString, bool> visible_;
    QStringList memo_;
    QString panel0_, panel1_;
};
