#pragma once

#include "audit/auditview.h"
#include "audit/nfceaudit.h"
#include "base/brformat.h"
#include "base/uiservices.h"
#include "nfe/notasfiscais.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Scripted user interface of the audit tests: records every message and
// status text; a status hook can act while a command is running (as a click
// arriving while the status window lets events run).
class RecordingMessages : public IMessages {
public:
    void ShowMessage(const QString& text) override { messages.append(text); }
    void ShowError(const QString& caption, const QString& text) override { messages.append(caption + ": " + text); }
    bool Confirm(const QString&, const QString&) override { return false; }
    QStringList messages;
};

class RecordingStatus : public IStatus {
public:
    void Status(const QString& text) override
    {
        texts.append(text);
        if (onStatus) onStatus(text);
    }
    QStringList texts;
    std::function<void(const QString&)> onStatus;
};

// An amount as the window writes it ("1.234,50", "-9,00").
inline Decimal Amount(const char* text)
{
    return BrFormat::ParseAmount(QString::fromUtf8(text)).value();
}

// The audit service on recording interfaces, with a folder for its files:
// the common part of the audit test fixtures.
struct AuditUnderTest {
    QTemporaryDir dir;
    TNotasFiscais notas;
    TAuditViewMemory view;
    RecordingMessages messages;
    RecordingStatus status;
    TNFCeAudit audit{notas, view, messages, status};
};
