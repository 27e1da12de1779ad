#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <memory>
#include <optional>

// Files of an NFC-e folder that are not invoices: the result of an event on
// an invoice (procEventoNFe: cancellation and others) and the result of a
// number voiding (procInutNFe, or its bare answer retInutNFe).
//
// They are told apart by the name of the document's root element alone
// (namespace prefix ignored), which sits in the first bytes of the file, so
// that telling costs an ordinary invoice file next to nothing.
enum class TNFeFileRoot { Other, Event, Voiding };
TNFeFileRoot NFeFileRootOf(QByteArrayView bytes);
inline bool IsNFeEventFile(QByteArrayView bytes) { return NFeFileRootOf(bytes) != TNFeFileRoot::Other; }

// What the findings use of an event or voiding file.
struct TNFeEventFacts {
    TNFeFileRoot root = TNFeFileRoot::Other;
    int status = 0;         // cStat of the answer (retEvento / retInutNFe); 0 when there is none
    // Event
    QString key;            // chNFe of the invoice the event is about
    int eventType = 0;      // tpEvento
    // Voiding
    int model = 0;          // mod; 0 when the file does not say
    int serie = 0;
    int numberFrom = 0, numberTo = 0;

    // A cancellation (110111, or 110112 by substitution) the authority
    // registered (135, 136; 155 out of time).
    bool AcceptedCancellation() const;
    // A voided range the authority homologated (102).
    bool AcceptedVoiding() const;
};
std::optional<TNFeEventFacts> ReadNFeEventFacts(QByteArrayView bytes);

// What the findings use of an invoice file (its first document).
struct TNFCeInvoiceFacts {
    int model = 0;          // Ide.mod
    int serie = 0;
    int number = 0;         // Ide.nNF
    int emissionType = 0;   // Ide.tpEmis (9: offline contingency)
    QDate emitted;          // date part of Ide.dhEmi (dEmi in layouts before 3.10); invalid when unreadable
    QString key;            // the 44 digits of infNFe's Id
    bool hasProtocol = false;
    int protocolStatus = 0; // cStat of protNFe; 0 without a protocol
    // The protocol authorises the use of the invoice (100, or 150 out of time).
    bool Authorised() const { return protocolStatus == 100 || protocolStatus == 150; }
};
// nullopt for bytes that hold no XML invoice (an event file, a TXT-layout
// file, anything else).
std::optional<TNFCeInvoiceFacts> ReadNFCeInvoiceFacts(QByteArrayView bytes);

// What the findings use of one file of a folder: the facts of an invoice,
// or those of an event or voiding file; neither for bytes that hold none.
// Depends on the bytes alone, so the listing's cache keeps it with the
// figures of the same bytes.
struct TNFeFileFacts {
    std::optional<TNFCeInvoiceFacts> invoice;
    std::optional<TNFeEventFacts> event;
};
TNFeFileFacts ReadNFeFileFacts(QByteArrayView bytes);
// Shared, never changed once made: the listing's cache and each listing
// that takes a file's facts hold the same ones.
using TNFeFileFactsPtr = std::shared_ptr<const TNFeFileFacts>;
