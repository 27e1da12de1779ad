// The verixa-report module: the audit report and the application it needs
// (fonts come with a QGuiApplication), for verixa-cli to load on demand.
// Errors come back as text: an exception does not cross the module's edge.
#include "report/auditreport.h"
#include "report/reportmodule.h"

#include "audit/nfceaudit.h"
#include "base/verixaerror.h"

#include <QGuiApplication>

extern "C" Q_DECL_EXPORT QCoreApplication* verixaReportApplication(int& argc, char** argv)
{
    return new QGuiApplication(argc, argv);
}

extern "C" Q_DECL_EXPORT void verixaPrepareAuditReport()
{
    AuditReport::Prepare();
}

extern "C" Q_DECL_EXPORT bool verixaWriteAuditReport(const QString& path, const TAuditReportHeader& header,
                                                     const TNFCeAudit& audit,
                                                     const std::vector<TAuditFinding>& findings, QString* error)
{
    try {
        AuditReport::Write(path, header, audit, findings);
        return true;
    } catch (const VerixaError& e) {
        *error = e.Message();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

// The module's entry points have the types verixa-cli calls them by.
static_assert(std::is_same_v<decltype(&verixaReportApplication), ReportModule::MakeApplicationFn>);
static_assert(std::is_same_v<decltype(&verixaPrepareAuditReport), ReportModule::PrepareFn>);
static_assert(std::is_same_v<decltype(&verixaWriteAuditReport), ReportModule::WriteFn>);
