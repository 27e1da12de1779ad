/*
 * Forwards report calls to a library found at run time, so the program itself can start without
 * it. Each call looks up its entry point by name in one shared library object, and a failed lookup
 * becomes a null pointer that the caller handles in its own way.
 */
#include "reportloader.h"

#include "base/paths.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

// Built on first use and then kept, so errorString() in Write describes the same object that
// failed to resolve.
QLibrary& module()
{
    static QLibrary library(Paths::ExecutableFolder() + QStringLiteral("/verixa-report"));
    return library;
}

// resolve() loads the library if needed. The cast is unchecked: Fn must match the function
// exported under that name.
template <typename Fn>
Fn entry(const char* name)
{
    return reinterpret_cast<Fn>(module().resolve(name));
}

}

namespace CliReport {

QCoreApplication* MakeApplication(int& argc, char** argv)
{
    const auto make = entry<ReportModule::MakeApplicationFn>(ReportModule::MakeApplicationName);
    return make ? make(argc, argv) : nullptr;
}

void Prepare()
{
    if (const auto prepare = entry<ReportModule::PrepareFn>(ReportModule::PrepareName)) prepare();
}

bool Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
           const std::vector<TAuditFinding>& findings, QString* error)
{
    const auto write = entry<ReportModule::WriteFn>(ReportModule::WriteName);
    // The error pointer is written without a null check, so callers must pass one.
    if (!write) {
        *error = QStringLiteral("Não foi possível carregar o módulo do relatório: %1").arg(module().errorString());
        return false;
    }
    return write(path, header, audit, findings, error);
}

}
