/*
 * Keeps in memory what the audit would show on a window. A label set again gets its new text but
 * keeps its first place in the order; an unknown name reads as empty text or as not visible.
 */
#include "auditview.h"

void TAuditViewMemory::SetLabel(const QString& name, const QString& text)
{
    if (!labels_.contains(name)) labelOrder_.append(name);
    labels_.insert(name, text);
}

QString TAuditViewMemory::Label(const QString& name) const
{
    return labels_.value(name);
}

void TAuditViewMemory::SetVisible(const QString& name, bool visible)
{
    visible_.insert(name, visible);
}

bool TAuditViewMemory::Visible(const QString& name) const
{
    return visible_.value(name, false);
}

void TAuditViewMemory::MemoClear()
{
    memo_.clear();
}

void TAuditViewMemory::MemoAdd(const QString& line)
{
    memo_.append(line);
}

void TAuditViewMemory::SetStatusPanel(int panel, const QString& text)
{
    (panel == 0 ? panel0_ : panel1_) = text;
}
