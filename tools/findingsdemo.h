#pragma once

#include "demogen.h"

// The demo's findings of the NFC-e folder (see TNFCeFindings), planted on
// top of the data of Generate. With at least 60 sales and discrepancies on,
// PlantFindings appends the sales behind them and notes each expected
// finding line as "achado LINE (what)"; WriteFindingFiles then writes the
// files that carry them:
// - a gap: the sale without its file, and numbers never issued;
// - a voided range covering part of those numbers (procInutNFe);
// - the cancelled sale with its accepted cancellation event, and a sale the
//   terminal still counts as sold with one too (still in the output book);
// - a rejected cancellation, and a cancellation of the sale without a file:
//   neither gives a finding;
// - the offline sale (authorised) and an offline sale still pending;
// - a sale whose protocol refuses it (302);
// - one number in two files;
// - the sale authorised after the period (outside the period).
namespace DemoGen {

void PlantFindings(Data& data);
// Returns the number of files written.
int WriteFindingFiles(const Data& data, const QString& folder);
// The expected finding lines of the notes, in note order.
QStringList FindingLines(const Data& data);

}
