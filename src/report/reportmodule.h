#pragma once

#include "auditreport.h"

#include <QString>
#include <vector>

class QCoreApplication;

// The audit report as verixa-cli uses it: a module beside the program
// (verixa-report), loaded only when a report is asked for, so that the
// command line's other commands start without the graphics libraries the
// report draws with. The window links the report itself.
namespace ReportModule {

// Entry points of the module, by these names.
using MakeApplicationFn = QCoreApplication* (*)(int& argc, char** argv);
using PrepareFn = void (*)();
using WriteFn = bool (*)(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
                         const std::vector<TAuditFinding>& findings, QString* error);
inline constexpr const char* MakeApplicationName = "verixaReportApplication";
inline constexpr const char* PrepareName = "verixaPrepareAuditReport";
inline constexpr const char* WriteName = "verixaWriteAuditReport";

}
