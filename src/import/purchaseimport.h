#pragma once

#include "nfe/notasfiscais.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FbConnection;
class IStatus;

// The three product-registration switches of the back office (CONFTELA).
struct TImportSwitches {
    bool Barcode = false;   // IMPXML_CAD_BARRA: find by barcode, register when not found
    bool Relation = false;  // IMPXML_CAD_P: register an item no other way matched
    bool Taxed = false;     // IMPXML_CAD_TRIB: such registrations in the taxed form
};

// Reads the switches from CONFTELA: a switch is on when its status is "SIM".
TImportSwitches ReadImportSwitches(FbConnection& backOffice);

// What became of one invoice of a file.
struct TInvoiceImportResult {
    enum class Outcome {
        Imported,         // header and items committed
        Duplicate,        // already recorded; nothing written
        SupplierMissing,  // no supplier row for the emitter; nothing written
        Refused,          // not a purchase invoice or a value no column can hold
        Failed,           // a database error; everything of the invoice rolled back
    };
    Outcome Result = Outcome::Failed;
    QString DocumentNumber;  // nNF zero-padded to 9 digits (NDOC)
    int EntryNumber = 0;     // NLANC of the header, when imported
    int Items = 0;           // item rows written, when imported
    // The message the user is shown; empty for an imported invoice.
    QString Message;
};

// What became of one file.
struct TFileImportResult {
    // False when the file could not be read as an invoice file; Message then
    // holds "Arquivo NFe Inválido" and LoadError the reader's own text.
    bool Loaded = false;
    QString LoadError;
    // One entry per invoice the import reached, in file order. An invoice
    // that was not imported ends the file: the documents after it are skipped.
    std::vector<TInvoiceImportResult> Invoices;
    // True when every invoice of the file was imported; Message is then
    // "Importação completada ".
    bool Completed = false;
    QString Message;
};

// Imports purchase invoice files (NF-e, model 55) into the back-office
// database: per invoice the supplier's registration when it is missing, the
// LANCNF1 header, and per item the product match (earlier relation, barcode
// or a new registration, as the switches say) and the LANCNF2 row.
//
// Each invoice is one transaction of the import's own (the window's shared
// transactions and queries are not touched): supplier and product
// registrations, header and items are committed together at the end, and any
// error rolls all of them back, so an invoice is either recorded whole or not
// at all and can be imported again once the cause is fixed.
//
// Several stations may import into one database at the same moment: each
// invoice first locks the company row, so imports of different stations take
// turns invoice by invoice (the duplicate check then sees the other station's
// committed invoice), and numbers are taken inside the transaction. A
// conflict with another writer (a locked row, a key stored first by another
// program) rolls the invoice back and runs it again for a bounded time.
// LANCNF1's generator only moves forward.
//
// Working values belong to one invoice; nothing carries over from the
// previous one. The import never shows anything itself: the caller shows the
// results' messages.
class TPurchaseImport {
public:
    // `status` receives progress texts (may be null). `noteDocumentNumber`,
    // when set, is called with NDOC for every invoice that passes the
    // duplicate check (the window keeps it in the settings file).
    TPurchaseImport(FbConnection& backOffice, TImportSwitches switches, IStatus* status = nullptr,
                    std::function<void(const QString&)> noteDocumentNumber = {});
    ~TPurchaseImport();
    TPurchaseImport(const TPurchaseImport&) = delete;
    TPurchaseImport& operator=(const TPurchaseImport&) = delete;

    // Reads the file (TXT layout first, then XML) and imports its invoices in
    // order. Errors of the database are reported in the results, never thrown.
    // `next`, when given, is the file the caller imports after this one: it
    // is read on a thread of its own while this one is written, so that a
    // run of files waits on the server and not on reading as well.
    TFileImportResult ImportFile(const QString& path, const QString& next = QString());

    // How long an invoice keeps being run again while another connection
    // holds a row it writes, before it is given up (10 seconds unless set).
    void SetLockWait(int seconds);

    // The documents of the last file read, kept until the next file.
    const TNotasFiscais& Documents() const { return *documents_; }

    // For tests: called before each item row is inserted with the item's
    // index (0-based); an exception thrown here fails the invoice like a
    // database error would.
    std::function<void(int item)> BeforeItemInsert;

private:
    struct Session;
    TInvoiceImportResult ImportInvoice(const TNFe& nfe, const QString& fileName);

    FbConnection& backOffice_;
    TImportSwitches switches_;
    IStatus* status_;
    std::function<void(const QString&)> noteDocumentNumber_;
    struct ReadFile;
    std::unique_ptr<TNotasFiscais> documents_;
    std::unique_ptr<ReadFile> ahead_;  // the file being read ahead, if any
    std::unique_ptr<Session> session_;
    int lockWaitMs_ = 10000;
};

// The statements that write the header and the item rows (the import
// benchmark runs them alone as its floor).
namespace PurchaseImportStatements {
extern const char* const HeaderInsert;
extern const char* const ItemInsert;
}

// The import's messages for a file, in the order the user is shown them.
QStringList ImportMessages(const TFileImportResult& result);
