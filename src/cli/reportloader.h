#pragma once

#include "report/reportmodule.h"

#include <QString>
#include <vector>

class QCoreApplication;

// verixa-cli's side of the report module (see report/reportmodule.h): the
// module beside the program, loaded at the first call.
namespace CliReport {

// The application a report needs, made by the module; null when the module
// cannot be loaded (Write then says why).
QCoreApplication* MakeApplication(int& argc, char** argv);

// Starts getting the report ready beside a long step (AuditReport::Prepare);
// nothing when the module cannot be loaded.
void Prepare();

// Writes the audit report; false, with the text the user sees in *error,
// when it cannot be written or the module cannot be loaded.
bool Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
           const std::vector<TAuditFinding>& findings, QString* error);

}
